#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

/* What a compressed file really decodes. Its header's length is the file's word, not a
   fact: a cut or damaged file claims more than it holds, a lying one far more. The
   registry gives its readers the length counted here instead. */
namespace tc::detail
{

/** The metadata key the registry's readers set (to "1") when their file ends before its
    header says, or breaks off where it can't be decoded any further: the length they
    report is then what decodes up to there. */
inline constexpr const char* endedEarlyKey = "tactora ended early";

/** The longest file the registry reads, in seconds; a stream that decodes to more is
    taken as corrupt. */
constexpr double longestFileSeconds = 24.0 * 60.0 * 60.0;

/** The samples decoded from a stream's start to its end, or to the first error from
    which decoding can't go on in step (a lost or damaged frame, a gap): what was decoded
    before it counts, and `brokeOff` says it ended there. */
struct Decoded
{
    juce::int64 length = 0;
    bool brokeOff = false;
    juce::int64 header = -1; // the length the stream's own header gives; -1 when it gives none
};

/** Counts what `next` decodes, call by call: it returns the samples one call decoded, 0
    at the end, or below 0 at an error the stream breaks off at. nullopt when the count
    passes `limit` samples. */
template <typename Next>
std::optional<Decoded> countDecoded (Next&& next, juce::int64 limit)
{
    Decoded decoded;
    for (;;)
    {
        const auto got = (juce::int64) next();
        if (got == 0)
            break;
        if (got < 0)
        {
            decoded.brokeOff = true;
            break;
        }
        decoded.length += got;
        if (decoded.length > limit)
            return std::nullopt;
    }
    return decoded;
}

/** Decodes the FLAC stream from `start` to count its samples; nullopt when it is not
    FLAC or decodes to more than `limit` samples. `header` is STREAMINFO's full 36-bit
    count (JUCE's reader keeps only 32 bits of it). The stream's position is restored. */
std::optional<Decoded> decodedFlac (juce::InputStream& in, juce::int64 start, juce::int64 limit);

/** The same for an Ogg Vorbis stream. */
std::optional<Decoded> decodedVorbis (juce::InputStream& in, juce::int64 start, juce::int64 limit);

} // namespace tc::detail
