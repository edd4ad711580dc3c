#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tc::detail
{

/** printf-style formatting of the tracker's explanation notes, bounded like a 512-byte
    buffer: the result keeps at most 511 characters. Numbers never depend on the C locale
    (a note reads "12.5 ms" whatever the process locale is).

    Understands the flags - + space 0 #, a width and a precision (digits or *), the
    length modifiers h l ll z j t, and the conversions d i u x X c s f F e E g G %.
    An unknown conversion is copied as it stands. Pure; any thread. */
std::string format (const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

/** Stretches as notes list them: "12-20s, 31-40s" (whole seconds), the first `most` of them. */
std::string spanList (const std::vector<std::pair<double, double>>& spans, size_t most);

/** The most characters a note keeps. */
inline constexpr size_t maxNoteLength = 511;

} // namespace tc::detail
