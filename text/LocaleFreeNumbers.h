#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

/* Numbers as text with plain digits and a ".", whatever the process locale says: every
   number the program writes (notes, Live Sets, reports, file names, the interface) comes
   from here. Pure; any thread. */
namespace tc
{

/** The most characters printfText keeps. */
inline constexpr size_t printfTextLimit = 511;

/** printf-style formatting, bounded like a 512-byte buffer: the result keeps at most
    printfTextLimit characters (the tracker's explanation notes are written with it).

    Understands the flags - + space 0 #, a width and a precision (digits or *), the
    length modifiers h l ll z j t, and the conversions d i u x X c s f F e E g G %.
    An unknown conversion is copied as it stands. */
std::string printfText (const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

/** Stretches as notes list them: "12-20s, 31-40s" (whole seconds), the first `most` of them. */
std::string spanList (const std::vector<std::pair<double, double>>& spans, size_t most);

/** The value with exactly `places` decimals, rounded half to even as to_chars rounds;
    empty for a value that is not finite. */
juce::String fixedText (double value, int places);

/** The value with 17 significant digits, which reads back as the same double ("%.17g"). */
juce::String seventeenDigitText (double value);

/** The shortest text that reads back as the same double; "null" is not this function's
    business: infinities and NaN come out as to_chars writes them ("inf", "nan"). */
std::string shortestText (double value);

/** An unsigned number in base 8 ("700"). */
juce::String octalText (unsigned int value);

/** A time of the track as minutes, a colon and seconds with one decimal ("1:05.0"). A
    negative time or NaN counts as 0; the seconds are rounded to tenths before they are
    split from the minutes, so 59.96 s reads 1:00.0. */
juce::String timeText (double seconds);

/** Milliseconds with a sign and one decimal: "+1.2", "-0.5" ("+" for 0 and above). */
juce::String signedMilliseconds (double seconds);

} // namespace tc
