/*
 * Tracks where the wrapped reader's next read would land, and either continues from there or
 * restarts at an earlier place. The gap up to the wanted sample is decoded into scratch memory and
 * thrown away; the wanted samples then go straight into the caller's buffers.
 */
#include "analysis/audio/SequentialReader.h"

#include <algorithm>
#include <vector>

namespace tc
{
namespace
{
constexpr int skipBlock = 4096;
}

// The base class is initialised before the members, so reader still holds its object when
// getFormatName is called.
SequentialReader::SequentialReader (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 prerollSamples)
    : juce::AudioFormatReader (nullptr, reader->getFormatName()), source (std::move (reader)), preroll (prerollSamples)
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    lengthInSamples = source->lengthInSamples;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
    metadataValues = source->metadataValues;
    scratch.malloc ((size_t) numChannels * skipBlock);
}

bool SequentialReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                    juce::int64 startSampleInFile, int numSamples)
{
    // Shortens numSamples at the end of the file, so a read wholly past it succeeds and leaves
    // next alone.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    // Far ahead, a seek is quicker than decoding all the way; reading from sample 0 is the
    // one seek the source always gets right.
    const bool farAhead = preroll >= 0 && startSampleInFile - next > 4 * preroll;
    // With preroll 10000 and next 0, a read at 50000 is more than 40000 ahead, so decoding resumes
    // at 40000 and discards blocks of 4096, 4096 and 1808 samples.
    if (next < 0 || startSampleInFile < next || farAhead)
        next = preroll >= 0 ? std::max<juce::int64> (0, startSampleInFile - preroll) : 0;

    std::vector<int*> skipped ((size_t) numChannels);
    for (size_t ch = 0; ch < skipped.size(); ++ch)
        skipped[ch] = scratch.get() + ch * skipBlock;
    while (next < startSampleInFile)
    {
        const auto n = (int) std::min<juce::int64> (skipBlock, startSampleInFile - next);
        if (! source->readSamples (skipped.data(), (int) numChannels, 0, next, n))
        {
            // After a failure the source's position is unknown; -1 makes the following read start
            // over instead of continuing.
            next = -1;
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    std::fill_n (destChannels[ch] + startOffsetInDestBuffer, numSamples, 0);
            return false;
        }
        next += n;
    }

    const bool ok = source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                         numSamples);
    next = ok ? startSampleInFile + numSamples : -1;
    return ok;
}

} // namespace tc
