#pragma once

#include "analysis/Analysis.h"

#include <juce_core/juce_core.h>

#include <map>

namespace tc::batch
{

/** The peak memory of one analysis of `seconds` of audio at `sampleRate`: the mono mix at
    the rate the analysis keeps it (monoRateFor), the model's 22.05 kHz signal and log-mel
    frames, and a little besides. Pure. */
juce::int64 analysisBytes (double seconds, double sampleRate) noexcept;

/** One export render's peak: it streams the track, so its length hardly counts (about
    6 MB for a stereo track at 44.1 kHz; room here for many channels at a high rate). */
constexpr juce::int64 renderBytes = 32LL * 1024 * 1024;

/** What analysing a file will take, guessed before it is read. WAV and AIFF give their
    length in a header read at once. Every other kind gives it only once decoded whole (the
    format registry counts what decodes), which would cost a sixth to a third of the
    analysis again: there the file's size stands in, at the fewest bytes per second of audio
    seen so far among the finished files of that kind, or at a low bit rate before any has
    finished. A file longer than the analysis reads is refused before its audio is. */
class MemoryGuess
{
public:
    juce::int64 analysisBytes (const juce::File& file) const;

    /** Learns the bytes per second of a finished analysis's kind of file. */
    void learn (const Analysis& finished);

private:
    std::map<juce::String, double> bytesPerSecond; // by extension, lower case, the fewest seen
};

} // namespace tc::batch
