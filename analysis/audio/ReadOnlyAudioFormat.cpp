/*
 * Supplies what read-only formats and their readers share. createReaderFor passes the stream to
 * the subclass's makeReader, and readerOrNothing then decides from numChannels whether the caller
 * gets the reader. Later reads enter through readSamples, which trims them to the file's length
 * before readWithin sees them.
 */
#include "analysis/audio/ReadOnlyAudioFormat.h"

#include <algorithm>

namespace tc
{

juce::Array<int> ReadOnlyAudioFormat::getPossibleBitDepths() { return { 32 }; }
bool ReadOnlyAudioFormat::canDoStereo() { return true; }
bool ReadOnlyAudioFormat::canDoMono() { return true; }
bool ReadOnlyAudioFormat::isCompressed() { return true; }

juce::AudioFormatReader* ReadOnlyAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                               bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    return readerOrNothing (makeReader (sourceStream), deleteStreamIfOpeningFails);
}

juce::AudioFormatReader* readerOrNothing (std::unique_ptr<juce::AudioFormatReader> reader,
                                          bool deleteStreamIfOpeningFails)
{
    if (reader->numChannels > 0)
        return reader.release();

    // The reader's destructor deletes `input`, so it is cleared here to leave the stream with the
    // caller.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::AudioFormatWriter* ReadOnlyAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                               const juce::StringPairArray&, int)
{
    return nullptr;
}

bool ReadOnlyReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    // Takes numSamples by reference and shortens it: with a length of 1000, a read of 300 from 900
    // goes on as 100. A read starting past the end leaves it at 0 or below, hence the test that
    // follows.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;
    return readWithin (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
}

bool failRead (int* const* destChannels, int numDestChannels, int offset, int count)
{
    // Integer 0 has the same bits as 0.0f, so this is silence in float buffers too. Null entries
    // are channels the caller doesn't want.
    for (int ch = 0; ch < numDestChannels; ++ch)
        if (destChannels[ch] != nullptr)
            std::fill_n (destChannels[ch] + offset, count, 0);

    return false;
}

} // namespace tc
