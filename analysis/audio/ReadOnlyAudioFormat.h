#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tc
{

/** Base of the formats the program reads through a library of its own choosing and never
    writes: float readers, no writer, and the stream ownership rules of
    juce::AudioFormat::createReaderFor kept in one place. */
class ReadOnlyAudioFormat : public juce::AudioFormat
{
public:
    using juce::AudioFormat::AudioFormat;

    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    /** Always nullptr: nothing in the program writes these formats. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo,
                                              double sampleRateToUse,
                                              unsigned int numberOfChannels,
                                              int bitsPerSample,
                                              const juce::StringPairArray& metadataValues,
                                              int qualityOptionIndex) override;

protected:
    /** Makes a reader that owns `in` (never null). A reader whose numChannels is 0
        couldn't open the stream. */
    virtual std::unique_ptr<juce::AudioFormatReader> makeReader (juce::InputStream* in) = 0;
};

/** Base of those formats' readers: what every read does first (samples past the end zeroed,
    an empty read done at once) happens here, so a reader only reads what the file holds. */
class ReadOnlyReader : public juce::AudioFormatReader
{
public:
    using juce::AudioFormatReader::AudioFormatReader;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) final;

protected:
    /** Reads numSamples (at least 1) from startSampleInFile, all within the length, as floats. */
    virtual bool readWithin (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                             juce::int64 startSampleInFile, int numSamples) = 0;
};

/** What juce::AudioFormat::createReaderFor hands back for a reader made on a stream: the
    reader, or nullptr when its numChannels is 0 (it couldn't read the stream), the stream
    then deleted or left to the caller as `deleteStreamIfOpeningFails` says. */
juce::AudioFormatReader* readerOrNothing (std::unique_ptr<juce::AudioFormatReader> reader,
                                          bool deleteStreamIfOpeningFails);

/** Zeroes `count` samples from `offset` in every destination channel and returns false:
    how a reader ends a read that failed part-way. */
bool failRead (int* const* destChannels, int numDestChannels, int offset, int count);

} // namespace tc
