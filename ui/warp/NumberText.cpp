/*
 * Locale-independent number formatting: fixedText does the conversion, and the other two functions
 * prepare a value and add the colon or the sign.
 */
#include "ui/warp/NumberText.h"

#include <charconv>
#include <cmath>

namespace tc
{

juce::String fixedText (double value, int places)
{
    if (! std::isfinite (value))
        return {};
    // The largest double has 309 digits before the point, so up to 89 decimals still fit with a
    // sign; past that to_chars fails and the text is empty.
    char buffer[400];
    const auto r = std::to_chars (buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return r.ec == std::errc() ? juce::String (buffer, (size_t) (r.ptr - buffer)) : juce::String();
}

juce::String timeText (double seconds)
{
    const double s = std::isnan (seconds) ? 0.0 : std::max (seconds, 0.0);
    // Whole tenths first: splitting 59.96 s before rounding would give "0:60.0".
    const double tenths = std::round (std::min (s, 1e15) * 10.0);
    const auto minutes = (long long) std::floor (tenths / 600.0);
    const double rest = (tenths - (double) minutes * 600.0) / 10.0;
    return juce::String (minutes) + ":" + fixedText (rest, 1).paddedLeft ('0', 4);
}

juce::String signedMilliseconds (double seconds)
{
    const double ms = seconds * 1000.0;
    return (ms >= 0.0 ? "+" : "-") + fixedText (std::abs (ms), 1);
}

} // namespace tc
