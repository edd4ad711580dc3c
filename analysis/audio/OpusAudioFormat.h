#pragma once

#include "analysis/audio/ReadOnlyAudioFormat.h"

namespace tc
{

/** Reads Ogg Opus files (".opus") through libopusfile; never writes.

    Readers deliver floating-point data at 48 kHz with the file's exact length (pre-skip
    and end trimming applied) and seek to any sample. The length is counted by decoding
    the whole file once when the reader is made: a damaged file's ends where decoding
    first breaks off, and its metadata then carries detail::endedEarlyKey. Each reader owns its own decoder, so
    readers may be created and used on different threads at once; one reader is used by
    one thread at a time. A stream that isn't a readable, seekable Opus file gives no
    reader. */
class OpusAudioFormat : public ReadOnlyAudioFormat
{
public:
    OpusAudioFormat();
    ~OpusAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;

protected:
    std::unique_ptr<juce::AudioFormatReader> makeReader (juce::InputStream* in) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpusAudioFormat)
};

} // namespace tc
