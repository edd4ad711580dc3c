/*
 * Forwards each read to the source stream, then patches the caller's buffer wherever it covers a
 * listed chunk id.
 */
#include "analysis/audio/HiddenChunks.h"

namespace tc
{

HiddenChunks::HiddenChunks (juce::InputStream& s, std::vector<juce::int64> chunkIds) : source (s), ids (std::move (chunkIds)) {}

HiddenChunks::~HiddenChunks()
{
    if (owned)
        delete &source;
}

int HiddenChunks::read (void* destBuffer, int maxBytesToRead)
{
    const auto from = source.getPosition();
    const auto n = source.read (destBuffer, maxBytesToRead);
    auto* bytes = static_cast<char*> (destBuffer);
    // Bytes are tested singly because a read may start or stop inside an id: with an id at 100, a
    // read from 102 gets "NK" in its first two bytes.
    for (const auto id : ids)
        for (int k = 0; k < 4; ++k)
            if (const auto at = id + k - from; at >= 0 && at < n)
                bytes[at] = "JUNK"[k];
    return n;
}

} // namespace tc
