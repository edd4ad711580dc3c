#pragma once

#include <juce_core/juce_core.h>

/* Checks of uncompressed files' headers for what JUCE's WAV and AIFF readers cannot take:
   they allocate by chunk sizes and add sizes up without looking, so a lying header is
   turned away here before they read it. */
namespace tc::detail
{

/** Whether JUCE's WAV reader may parse the header that starts at the stream's position:
    no chunk it allocates for may claim more bytes than the stream holds, an RF64 file's
    64-bit sizes must be sizes of a file, and the format must be plain integer or float
    samples (Ogg Vorbis or compressed data inside a WAV is turned away). Not a RIFF or RF64
    header at all passes (the reader refuses it itself). The position is restored. */
bool wavHeaderSafe (juce::InputStream& in);

/** The same for JUCE's AIFF reader: no instrument chunk may claim more than the stream
    holds. The position is restored. */
bool aiffHeaderSafe (juce::InputStream& in);

/** Whether JUCE's WAV and AIFF readers convert samples of this format: 8, 16, 24 or
    32-bit integers, or 32-bit floats. Others they leave unread or read as garbage. */
bool sampleFormatSupported (int bitsPerSample, bool floatingPoint);

} // namespace tc::detail
