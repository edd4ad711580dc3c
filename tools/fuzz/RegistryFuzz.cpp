// One entry of the format registry, as the application opens files with it: the
// registry's checks in front of the reader. Built once per entry, TC_FUZZ_FORMAT being
// its index (0 WAV, 1 AIFF, 2 FLAC, 3 Ogg Vorbis, 4 Opus, 5 FFmpeg, 6 MP3).
#include "analysis/audio/AudioFormats.h"
#include "tools/fuzz/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* format = tc::formats().getKnownFormat (TC_FUZZ_FORMAT);
    // The registry promises at most 64 channels, and never more samples than the bytes
    // could code (16384 a byte for the densest codec).
    tc::fuzz::exercise (*format, data, size, 64, 16384);
    return 0;
}
