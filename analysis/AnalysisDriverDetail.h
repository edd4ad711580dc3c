#pragma once

#include "analysis/AnalysisDriver.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <string>
#include <vector>

/* The analysis driver's stages and rules, reachable by the tests and the benchmark. Any
   thread. */
namespace tc::detail
{

/** The translated reason a file of this rate and length is refused: under 8000 Hz or
    4 seconds, or over 30 minutes. Empty when it is accepted. */
juce::String limitsError (double sampleRate, int64_t lengthInSamples);

/** Adds one block of channels, each sample made finite and held within +-8, into mono
    with the weight 1 / channels. */
void mixInto (float* mono, const float* const* channels, int channelCount, int count);

/** Streams the reader's a.lengthInSamples samples block by block into a.mono (mixed with
    mixInto), reporting "Reading" progress. False with a.error set after a stop, a read
    failure or too little memory (a.mono is then empty). */
bool readMono (juce::AudioFormatReader& reader, Analysis& a, const AnalysisProgress& progress);

/** The linearly interpolated 80th percentile of 400 ms window energies in dB; -100 when
    the signal is shorter than one window. */
float loudnessOf (const std::vector<float>& mono, double sampleRate);

/** The translated text for a model run that gave no frames: a stop asked for by the
    callback, a runtime failure (failure holds why), or nothing at all. */
juce::String modelRunError (bool cancellable, const std::string& failure);

/** The name the tracker gets: empty when blind is exactly "1" (blind may be null), else
    the file name without its extension, as UTF-8. */
std::string trackerName (const juce::File& file, const char* blind);

} // namespace tc::detail
