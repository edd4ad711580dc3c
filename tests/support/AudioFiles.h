#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/* Audio files for the tests that go through the readers: written with JUCE's writers,
   and the synthetic music they hold. */
namespace tc::synthetic
{

/** Writes the channels (each the same length) with the given format; false when the
    format has no writer for this rate, channel count or bit depth. */
bool writeAudio (const juce::File& file, juce::AudioFormat& format, const std::vector<std::vector<float>>& channels,
                 double sampleRate, int bitsPerSample = 16);

/** A WAV file (16 bit) of the channels. */
bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate,
               int bitsPerSample = 16);

/** A 4/4 groove at bpm: kick on every beat, snare on 2 and 4 and, with lowEnd, a bass
    note under every beat. Without lowEnd the whole mix is
    high-passed well above 120 Hz, like a vocal or a stem without a low end. */
std::vector<float> groove (double bpm, double seconds, double sampleRate, bool lowEnd);

} // namespace tc::synthetic
