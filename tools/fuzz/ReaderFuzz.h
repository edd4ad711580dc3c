#pragma once

// Drives one reader over fuzzer input: open, read everything in blocks, then jump about.
// Built only by tools/fuzz/build.sh, never by the project's build.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace tc::fuzz
{

/** Opens the input with the format and reads it all. `mostChannels` and
    `mostSamplesPerByte` are what the reader's figures must stay within (a registry entry
    promises more than a bare reader). */
inline void exercise (juce::AudioFormat& format, const uint8_t* data, size_t size, unsigned int mostChannels = 255,
                      juce::int64 mostSamplesPerByte = -1)
{
    std::unique_ptr<juce::AudioFormatReader> r (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    if (r == nullptr)
        return;

    if (r->numChannels < 1 || r->numChannels > mostChannels || r->lengthInSamples < 0
        || (mostSamplesPerByte > 0 && r->lengthInSamples > (juce::int64) size * mostSamplesPerByte))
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
