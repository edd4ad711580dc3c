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
    mixInto, then brought to monoRateFor (a.sampleRate) as it goes, so the file's rate is
    never held whole), and measures a.loudness on the mix at the file's rate, reporting
    "Reading" progress. False with a.error set after a stop, a read failure or too little
    memory (a.mono is then empty and a.loudness untouched). */
bool readMono (juce::AudioFormatReader& reader, Analysis& a, const AnalysisProgress& progress);

/** The loudness of a signal that arrives in blocks: its 400 ms window energies in dB (a
    shorter tail left out), and at the end their linearly interpolated 80th percentile. */
class LoudnessMeter
{
public:
    explicit LoudnessMeter (double sampleRate);
    void add (const float* samples, size_t count);
    /** -100 when less than one window came. */
    float loudness() const;

private:
    int64_t window = 0, filled = 0;
    double sum = 0.0;
    std::vector<double> energies;
};

/** LoudnessMeter over a whole signal; -100 when it is shorter than one window. */
float loudnessOf (const std::vector<float>& mono, double sampleRate);

/** The translated text for a model run that gave no frames: a stop asked for by the
    callback, a runtime failure (failure holds why), or nothing at all. */
juce::String modelRunError (bool cancellable, const std::string& failure);

/** The name the tracker gets: empty when blind is exactly "1" (blind may be null), else
    the file name without its extension, as UTF-8. */
std::string trackerName (const juce::File& file, const char* blind);

} // namespace tc::detail
