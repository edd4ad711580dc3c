#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/* Checks of uncompressed files' headers for what JUCE's WAV and AIFF readers cannot take:
   they allocate by chunk sizes and add sizes up without looking, so a lying header is
   turned away here before they read it. */
namespace tc::detail
{

/** The most channels the registry's readers take. */
constexpr int mostChannels = 64;

/** Whether JUCE's WAV reader may parse the header that starts at the stream's position:
    no chunk it allocates for may claim more bytes than the stream holds, an RF64 file's
    64-bit sizes must be sizes of a file, the format must be plain integer or float samples
    (Ogg Vorbis or compressed data inside a WAV is turned away), the channels at most
    mostChannels (beyond 128 the reader's channel layout leaves its enumeration). Not a
    RIFF or RF64 header at all passes (the reader refuses it itself). `xmlChunks`, when
    given, receives the stream positions of the ids of the XML chunks (iXML, axml) the
    reader would parse: JUCE's XML parser reads past the end of malformed XML, so the
    reader must be kept from seeing them (HiddenChunks). The position is restored. */
bool wavHeaderSafe (juce::InputStream& in, std::vector<juce::int64>* xmlChunks = nullptr);

/** The same for JUCE's AIFF reader: no instrument, marker or comment chunk may claim
    more than the stream holds, nor more markers or comments than it has bytes for (the
    reader makes entries for every one it is told of). `hiddenChunks`, when given,
    receives the positions of the ids of the category chunks ("cate"), whose parser reads
    past their end: the reader must not see them. The position is restored. */
bool aiffHeaderSafe (juce::InputStream& in, std::vector<juce::int64>* hiddenChunks = nullptr);

/** Whether JUCE's WAV and AIFF readers convert samples of this format: 8, 16, 24 or
    32-bit integers, or 32-bit floats. Others they leave unread or read as garbage. */
bool sampleFormatSupported (int bitsPerSample, bool floatingPoint);

} // namespace tc::detail
