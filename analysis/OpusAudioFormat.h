#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tc
{

/** Reads Ogg Opus files (".opus") through libopusfile; never writes.

    Readers deliver floating-point data at 48 kHz with the file's exact length (pre-skip
    and end trimming applied) and seek to any sample. Each reader owns its own decoder, so
    readers may be created and used on different threads at once; one reader is used by
    one thread at a time. A stream that isn't a readable, seekable Opus file gives no
    reader. */
class OpusAudioFormat : public juce::AudioFormat
{
public:
    OpusAudioFormat();
    ~OpusAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    /** Always nullptr: nothing in the program writes Opus. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo,
                                              double sampleRateToUse,
                                              unsigned int numberOfChannels,
                                              int bitsPerSample,
                                              const juce::StringPairArray& metadataValues,
                                              int qualityOptionIndex) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpusAudioFormat)
};

} // namespace tc
