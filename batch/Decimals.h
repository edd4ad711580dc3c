#pragma once

#include <juce_core/juce_core.h>

#include <charconv>

namespace tc::batch
{

/** A number with exactly `places` decimals, never through the C locale. */
inline juce::String decimals (double v, int places)
{
    char buf[400];
    const auto r = std::to_chars (buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    return r.ec == std::errc() ? juce::String (buf, (size_t) (r.ptr - buf)) : juce::String();
}

} // namespace tc::batch
