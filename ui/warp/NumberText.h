#pragma once

#include <juce_core/juce_core.h>

/* Numbers as the interface writes them: plain digits and a "." whatever the process
   locale says. Pure; any thread. */
namespace tc
{

/** The value with exactly `places` decimals, rounded half to even as to_chars rounds;
    empty for a value that is not finite. */
juce::String fixedText (double value, int places);

/** A time of the track as minutes, a colon and seconds with one decimal ("1:05.0"). A
    negative time or NaN counts as 0; the seconds are rounded to tenths before they are
    split from the minutes, so 59.96 s reads 1:00.0. */
juce::String timeText (double seconds);

/** Milliseconds with a sign and one decimal: "+1.2", "-0.5" ("+" for 0 and above). */
juce::String signedMilliseconds (double seconds);

} // namespace tc
