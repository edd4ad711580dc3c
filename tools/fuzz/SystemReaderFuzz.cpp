/*
 * Feeds fuzzer input straight to tc::SystemAudioFormat, with exercise()'s default limits instead
 * of the registry's.
 */
#include "analysis/audio/SystemAudioFormat.h"
#include "tools/fuzz/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static tc::SystemAudioFormat format;
    tc::fuzz::exercise (format, data, size);
    return 0;
}
