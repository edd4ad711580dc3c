/*
 * Hands out several readers that forward their reads to a single underlying one, taking turns
 * through a mutex stored beside it. Shared ownership of that pair keeps both alive while a view
 * remains.
 */
#include "analysis/audio/SharedReader.h"

#include <mutex>

namespace tc
{
namespace
{
struct Shared
{
    std::mutex lock;
    std::unique_ptr<juce::AudioFormatReader> reader;
};

class View final : public juce::AudioFormatReader
{
public:
    // The base is built before s is moved from, so s->reader is still valid there; its stream is
    // null because the wrapped reader keeps its own.
    explicit View (std::shared_ptr<Shared> s)
        : juce::AudioFormatReader (nullptr, s->reader->getFormatName()), shared (std::move (s))
    {
        // Needs no lock: shareReader builds the views before returning them.
        const auto& r = *shared->reader;
        sampleRate = r.sampleRate;
        bitsPerSample = r.bitsPerSample;
        lengthInSamples = r.lengthInSamples;
        numChannels = r.numChannels;
        usesFloatingPointData = r.usesFloatingPointData;
        metadataValues = r.metadataValues;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Held for the whole read, so one view's long decode makes the others wait.
        const std::lock_guard<std::mutex> guard (shared->lock);
        return shared->reader->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                            numSamples);
    }

    juce::AudioChannelSet getChannelLayout() override
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        return shared->reader->getChannelLayout();
    }

private:
    const std::shared_ptr<Shared> shared;
};
} // namespace

std::vector<std::unique_ptr<juce::AudioFormatReader>> shareReader (std::unique_ptr<juce::AudioFormatReader> reader,
                                                                    int count)
{
    std::vector<std::unique_ptr<juce::AudioFormatReader>> views;
    if (reader == nullptr)
        return views;
    auto shared = std::make_shared<Shared>();
    shared->reader = std::move (reader);
    // With a count of 0 or less, the reader is destroyed on return.
    for (int i = 0; i < count; ++i)
        views.push_back (std::make_unique<View> (shared));
    return views;
}

} // namespace tc
