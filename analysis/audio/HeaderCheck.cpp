#include "analysis/audio/HeaderCheck.h"

#include <algorithm>
#include <iterator>

namespace tc::detail
{
namespace
{
// A size beyond this (256 TB) is no size of a file; adding it to a position could
// overflow where JUCE adds it up.
constexpr juce::int64 largestSize = juce::int64 (1) << 48;

constexpr int chunk (const char (&name)[5])
{
    return (int) ((juce::uint32) (juce::uint8) name[0] | ((juce::uint32) (juce::uint8) name[1] << 8)
                  | ((juce::uint32) (juce::uint8) name[2] << 16) | ((juce::uint32) (juce::uint8) name[3] << 24));
}

/** Puts the stream back where it was, however the check ends. */
struct KeepPosition
{
    explicit KeepPosition (juce::InputStream& s) : in (s), at (s.getPosition()) {}
    ~KeepPosition() { in.setPosition (at); }
    juce::InputStream& in;
    juce::int64 at;
};

bool fits (juce::InputStream& in, juce::int64 length)
{
    const auto total = in.getTotalLength();
    return total < 0 || length <= total - in.getPosition();
}

// What the reader converts itself: PCM, float and the extensible header naming either.
// It would hand Ogg Vorbis inside a WAV to a reader of its own, past the registry's checks.
bool wavFormatReadable (int format)
{
    constexpr int pcm = 1, ieeeFloat = 3, extensible = 0xfffe;
    return format == pcm || format == ieeeFloat || format == extensible;
}
} // namespace

// Walks the chunks the way JUCE's reader does, so it sees every chunk the reader will.
bool wavHeaderSafe (juce::InputStream& in, std::vector<juce::int64>* xmlChunks)
{
    const KeepPosition keep (in);
    const auto first = in.readInt();
    const bool rf64 = first == chunk ("RF64");
    juce::uint64 end = 0;
    if (rf64)
        in.skipNextBytes (4);
    else if (first == chunk ("RIFF"))
        end = (juce::uint64) (juce::uint32) in.readInt() + (juce::uint64) in.getPosition();
    else
        return true;

    const auto startOfRiff = in.getPosition();
    if (in.readInt() != chunk ("WAVE"))
        return true;

    juce::int64 dataSize = 0;
    if (rf64)
    {
        if (in.readInt() != chunk ("ds64"))
            return true;
        const auto length = (juce::uint32) in.readInt();
        if (length < 28)
            return true;
        const auto chunkEnd = in.getPosition() + length + (length & 1);
        const auto riffSize = in.readInt64();
        dataSize = in.readInt64();
        if (riffSize < 0 || riffSize > largestSize || dataSize < 0 || dataSize > largestSize)
            return false;
        end = (juce::uint64) riffSize + (juce::uint64) startOfRiff;
        in.setPosition (chunkEnd);
    }

    // The chunks the reader reads into blocks of their stated size, and the others it
    // knows (it stops at an unknown chunk of no length).
    const int allocated[] = { chunk ("bext"), chunk ("smpl"), chunk ("inst"), chunk ("INST"), chunk ("cue ") };
    const int known[] = { chunk ("fmt "), chunk ("data"), chunk ("axml"), chunk ("iXML"), chunk ("LIST"),
                          chunk ("acid"), chunk ("Trkn") };
    const auto isOneOf = [] (int type, const auto& list) {
        return std::find (std::begin (list), std::end (list), type) != std::end (list);
    };

    while ((juce::uint64) in.getPosition() < end && ! in.isExhausted())
    {
        const auto id = in.getPosition();
        const auto type = in.readInt();
        const auto length = (juce::uint32) in.readInt();
        auto chunkEnd = in.getPosition() + length + (length & 1);

        if (type == chunk ("fmt "))
        {
            const auto format = (int) (unsigned short) in.readShort();
            const auto channels = (int) (unsigned short) in.readShort();
            if (! wavFormatReadable (format) || channels > mostChannels)
                return false;
        }
        if (type == chunk ("data") && rf64 && dataSize > 0)
            chunkEnd = in.getPosition() + dataSize + (dataSize & 1);
        if (isOneOf (type, allocated) && ! fits (in, (juce::int64) length))
            return false;
        if ((type == chunk ("iXML") || type == chunk ("axml")) && xmlChunks != nullptr)
            xmlChunks->push_back (id);
        if (! isOneOf (type, allocated) && ! isOneOf (type, known) && chunkEnd <= in.getPosition())
            break;
        in.setPosition (chunkEnd);
    }
    return true;
}

bool aiffHeaderSafe (juce::InputStream& in, std::vector<juce::int64>* hiddenChunks)
{
    const KeepPosition keep (in);
    if (in.readInt() != chunk ("FORM"))
        return true;
    const auto length = in.readIntBigEndian();
    const auto end = in.getPosition() + length;
    const auto kind = in.readInt();
    if (kind != chunk ("AIFF") && kind != chunk ("AIFC"))
        return true;

    while (in.getPosition() < end && ! in.isExhausted())
    {
        const auto id = in.getPosition();
        const auto type = in.readInt();
        const auto size = (juce::uint32) in.readIntBigEndian();
        const auto chunkEnd = in.getPosition() + size;
        if (type == chunk ("cate") && hiddenChunks != nullptr)
            hiddenChunks->push_back (id);
        if (type == chunk ("INST") && ! fits (in, (juce::int64) size))
            return false;
        // The reader makes metadata entries for as many markers and comments as the
        // chunk's count says, data or not: each takes at least 8 bytes of the chunk.
        if ((type == chunk ("MARK") || type == chunk ("COMT"))
            && ! (fits (in, (juce::int64) size) && (juce::int64) (unsigned short) in.readShortBigEndian() * 8 <= size))
            return false;
        in.setPosition (chunkEnd + (chunkEnd & 1));
    }
    return true;
}

bool sampleFormatSupported (int bitsPerSample, bool floatingPoint)
{
    if (floatingPoint)
        return bitsPerSample == 32;
    return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
}

} // namespace tc::detail
