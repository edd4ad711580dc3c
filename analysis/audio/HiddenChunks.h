#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tc
{

/** A stream that reads as another one, except that the four bytes at each given position
    read as "JUNK": a RIFF or AIFF reader then skips those chunks unread. It owns the other stream
    only after takeOver(). One thread at a time. */
class HiddenChunks final : public juce::InputStream
{
public:
    HiddenChunks (juce::InputStream& source, std::vector<juce::int64> chunkIds);
    ~HiddenChunks() override;

    /** From now on deleting this stream deletes the source too. */
    void takeOver() noexcept { owned = true; }

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source.setPosition (newPosition); }

private:
    juce::InputStream& source;
    std::vector<juce::int64> ids;
    bool owned = false;

    JUCE_DECLARE_NON_COPYABLE (HiddenChunks)
};

} // namespace tc
