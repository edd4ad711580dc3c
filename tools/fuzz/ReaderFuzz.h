#pragma once

// Drives one reader over fuzzer input: open, read everything in blocks, then jump about.
// Built only by tools/fuzz/build.sh, never by the project's build.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace tc::fuzz
{

inline void exercise (juce::AudioFormat& format, const uint8_t* data, size_t size)
{
    std::unique_ptr<juce::AudioFormatReader> r (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    if (r == nullptr)
        return;

    // The registry's own checks sit on top; the reader alone must still stay sane.
    if (r->numChannels < 1 || r->numChannels > 255 || r->lengthInSamples < 0)
        __builtin_trap();

    constexpr int block = 4096;
    const auto length = std::min<juce::int64> (r->lengthInSamples, 48000 * 30);
    juce::AudioBuffer<float> buffer ((int) r->numChannels, block);

    for (juce::int64 at = 0; at < length; at += block)
        if (! r->read (&buffer, 0, block, at, true, true))
            break;

    for (const auto at : { length / 2, (juce::int64) 0, length - 10, length + 5, length / 3 })
        r->read (&buffer, 0, block, at, true, true);
}

} // namespace tc::fuzz
