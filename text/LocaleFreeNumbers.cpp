/*
 * Builds number text with std::to_chars, which ignores the process locale, and offers a bounded
 * printf on top of it. printfText walks the format once, gathers each directive into a Spec, takes
 * its argument from the va_list and hands it to putInteger, putFloat or pad, which append to one
 * growing string. The functions after it format single values; spanList goes through printfText,
 * while timeText and signedMilliseconds go through fixedText. Nothing is shared between calls.
 */
#include "text/LocaleFreeNumbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tc
{
namespace
{
// Widths and precisions beyond the note's bound cannot show, so they are capped before
// any padding is built.
constexpr int maxField = (int) printfTextLimit + 1;

// One parsed directive. A precision of -1 means none was given, which is not the same as 0: a
// float then gets 6, and an integer keeps its zero padding.
struct Spec
{
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
    char length = 0; // 'H' hh, 'h', 'l', 'L' ll, 'z', 'j', 't'
    char conversion = 0;
};

// The width is a minimum, so a longer body is never cut. The sign comes apart from the body
// because zeros go between the two: -42 gives "-00042" with %06d. The - flag is tested first and
// so overrides 0.
void pad (std::string& out, const std::string& sign, const std::string& body, const Spec& s, bool zeroAllowed)
{
    const int used = (int) (sign.size() + body.size());
    const int fill = std::max (0, std::min (s.width, maxField) - used);

    if (s.left)
    {
        out += sign;
        out += body;
        out.append ((size_t) fill, ' ');
    }
    else if (s.zero && zeroAllowed)
    {
        out += sign;
        out.append ((size_t) fill, '0');
        out += body;
    }
    else
    {
        out.append ((size_t) fill, ' ');
        out += sign;
        out += body;
    }
}

std::string signOf (bool negative, const Spec& s)
{
    if (negative)
        return "-";
    if (s.plus)
        return "+";
    if (s.space)
        return " ";
    return {};
}

void putInteger (std::string& out, unsigned long long magnitude, bool negative, int base, const Spec& s)
{
    // Bases 10 and 16 need at most 20 digits for 64 bits, so the conversion can't run out of room.
    char digits[72];
    auto res = std::to_chars (digits, digits + sizeof (digits), magnitude, base);
    std::string body (digits, res.ptr);

    if (s.conversion == 'X')
        std::transform (body.begin(), body.end(), body.begin(), [] (unsigned char c) { return (char) std::toupper (c); });

    // An integer's precision is its least number of digits: 7 with %.3d gives "007", and 0 with
    // %.0d gives no digits. Giving one also switches the 0 flag off, so any remaining width is
    // filled with spaces.
    if (s.precision >= 0)
    {
        if (s.precision == 0 && magnitude == 0)
            body.clear();
        const int p = std::min (s.precision, maxField);
        if ((int) body.size() < p)
            body.insert (0, (size_t) (p - (int) body.size()), '0');
    }

    const bool isSigned = s.conversion == 'd' || s.conversion == 'i';
    pad (out, isSigned ? signOf (negative, s) : std::string(), body, s, s.precision < 0);
}

void putFloat (std::string& out, double value, const Spec& s)
{
    // signbit also catches -0.0, which value < 0 would miss; it prints as "-0.000000".
    const bool negative = std::signbit (value);
    const double magnitude = negative ? -value : value;
    const char c = (char) std::tolower ((unsigned char) s.conversion);
    const std::chars_format form = c == 'f' ? std::chars_format::fixed
                                 : c == 'e' ? std::chars_format::scientific
                                            : std::chars_format::general;
    int precision = s.precision < 0 ? 6 : std::min (s.precision, maxField);
    // The g form counts significant digits, so 0 is taken as 1, as printf does.
    if (c == 'g' && precision == 0)
        precision = 1;

    // A fixed 1e308 needs 309 digits before the point, plus the precision.
    char digits[2 * maxField + 400];
    // The longest case is 309 digits, the point and 512 decimals: 822 characters in a buffer of
    // 1424.
    auto res = std::to_chars (digits, digits + sizeof (digits), magnitude, form, precision);
    std::string body = res.ec == std::errc() ? std::string (digits, res.ptr) : std::string ("?");

    if (std::isupper ((unsigned char) s.conversion))
        std::transform (body.begin(), body.end(), body.begin(), [] (unsigned char ch) { return (char) std::toupper (ch); });

    // The # flag adds a missing point ahead of the exponent: 1 with %#.0e goes from "1e+00" to
    // "1.e+00". With no exponent the point goes at the end. Infinity and NaN contain no point
    // either, hence the finite check.
    if (s.alt && body.find ('.') == std::string::npos && std::isfinite (magnitude))
    {
        const auto e = std::min (body.find_first_of ("eE"), body.size());
        body = body.substr (0, e) + '.' + body.substr (e);
    }

    // Infinity and NaN are filled with spaces even under the 0 flag.
    pad (out, signOf (negative, s), body, s, std::isfinite (magnitude));
}

// The list is passed by reference so that the caller's next read continues after this one. A char
// or short arrives promoted to int, so it must be read as int and then narrowed: 300 with %hhd
// gives 44.
long long signedArg (va_list& args, char length)
{
    switch (length)
    {
        case 'l': return va_arg (args, long);
        case 'L': return va_arg (args, long long);
        case 'z': return (long long) va_arg (args, ptrdiff_t);
        case 'j': return (long long) va_arg (args, intmax_t);
        case 't': return (long long) va_arg (args, ptrdiff_t);
        case 'H': return (signed char) va_arg (args, int);
        case 'h': return (short) va_arg (args, int);
        default: return va_arg (args, int);
    }
}

// Works as signedArg does, for u, x and X: 511 with %hhu narrows to 255.
unsigned long long unsignedArg (va_list& args, char length)
{
    switch (length)
    {
        case 'l': return va_arg (args, unsigned long);
        case 'L': return va_arg (args, unsigned long long);
        case 'z': return va_arg (args, size_t);
        case 'j': return (unsigned long long) va_arg (args, uintmax_t);
        case 't': return (unsigned long long) va_arg (args, ptrdiff_t);
        case 'H': return (unsigned char) va_arg (args, unsigned int);
        case 'h': return (unsigned short) va_arg (args, unsigned int);
        default: return va_arg (args, unsigned int);
    }
}

// Moves p past all the digits, but caps the value at every step, so a long run of digits can't
// overflow the int. With no digit it returns 0, which makes "%.f" mean no decimals.
int readNumber (const char*& p)
{
    int v = 0;
    while (std::isdigit ((unsigned char) *p))
    {
        v = std::min (v * 10 + (*p - '0'), maxField);
        ++p;
    }
    return v;
}
} // namespace

std::string printfText (const char* fmt, ...)
{
    std::string out;
    if (fmt == nullptr)
        return out;

    va_list args;
    va_start (args, fmt);

    // The test comes before each step, so the last step may overshoot the limit; the resize at the
    // end cuts that off. Arguments after an early stop stay unread.
    for (const char* p = fmt; *p != 0 && out.size() <= printfTextLimit;)
    {
        if (*p != '%')
        {
            out += *p++;
            continue;
        }

        // Kept so that an unknown directive can be copied from its % onwards.
        const char* const start = p++;
        Spec s;

        for (;; ++p)
        {
            if (*p == '-') s.left = true;
            else if (*p == '+') s.plus = true;
            else if (*p == ' ') s.space = true;
            else if (*p == '0') s.zero = true;
            else if (*p == '#') s.alt = true;
            else break;
        }

        if (*p == '*')
        {
            ++p;
            s.width = va_arg (args, int);
            // A negative width argument means left-aligned in its absolute value. INT_MIN has no
            // positive counterpart in an int, so it goes straight to the cap.
            if (s.width < 0)
            {
                s.left = true;
                s.width = s.width == INT_MIN ? maxField : -s.width;
            }
            s.width = std::min (s.width, maxField);
        }
        else
        {
            s.width = readNumber (p);
        }

        if (*p == '.')
        {
            ++p;
            if (*p == '*')
            {
                ++p;
                const int v = va_arg (args, int);
                // A negative precision argument counts as none given.
                s.precision = v < 0 ? -1 : std::min (v, maxField);
            }
            else
            {
                s.precision = readNumber (p);
            }
        }

        // The doubled letters must be tried first, or "ll" would be read as one "l" with the
        // second taken for the conversion.
        if ((*p == 'h' || *p == 'l') && p[1] == *p)
        {
            s.length = *p == 'h' ? 'H' : 'L';
            p += 2;
        }
        else if (*p == 'h' || *p == 'l' || *p == 'z' || *p == 'j' || *p == 't')
        {
            s.length = *p++;
        }

        s.conversion = *p;

        switch (s.conversion)
        {
            case 'd':
            case 'i':
            {
                const long long v = signedArg (args, s.length);
                // Negating in unsigned arithmetic gives the right magnitude even for the lowest
                // long long, whose negation would overflow as a signed value.
                const unsigned long long m = v < 0 ? 0ull - (unsigned long long) v : (unsigned long long) v;
                putInteger (out, m, v < 0, 10, s);
                break;
            }
            case 'u': putInteger (out, unsignedArg (args, s.length), false, 10, s); break;
            case 'x':
            case 'X': putInteger (out, unsignedArg (args, s.length), false, 16, s); break;
            case 'c': pad (out, {}, std::string (1, (char) va_arg (args, int)), s, false); break;
            case 's':
            {
                const char* text = va_arg (args, const char*);
                if (text == nullptr)
                    text = "(null)";
                // strnlen stops at the limit, so with a precision the text needs no terminator
                // within that many bytes. Without one, reading a single byte past the limit is
                // enough to fill the result.
                const size_t limit = s.precision < 0 ? printfTextLimit + 1 : (size_t) s.precision;
                pad (out, {}, std::string (text, strnlen (text, limit)), s, false);
                break;
            }
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
                putFloat (out, va_arg (args, double), s);
                break;
            case '%': out += '%'; break;
            default:
                // Unknown or missing conversion: show the directive instead of guessing
                // at an argument.
                out.append (start, (size_t) (p - start) + (*p != 0 ? 1 : 0));
                break;
        }

        // A format that ends inside a directive leaves p on the terminator; stepping over it would
        // read beyond the string.
        if (*p != 0)
            ++p;
    }

    va_end (args);

    if (out.size() > printfTextLimit)
        out.resize (printfTextLimit);
    return out;
}

std::string spanList (const std::vector<std::pair<double, double>>& spans, size_t most)
{
    std::string list;
    // The length is tested before each stretch is added, so the last one may carry the list past
    // the limit.
    for (size_t i = 0; i < std::min (spans.size(), most) && list.size() <= printfTextLimit; ++i)
        list += printfText ("%s%.0f-%.0fs", i == 0 ? "" : ", ", spans[i].first, spans[i].second);
    return list;
}

// The buffer holds the largest double, 309 digits, with sign, point and up to 89 decimals. A
// result that doesn't fit gives the empty text too.
juce::String fixedText (double value, int places)
{
    if (! std::isfinite (value))
        return {};
    char buffer[400];
    const auto r = std::to_chars (buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return r.ec == std::errc() ? juce::String (buffer, (size_t) (r.ptr - buffer)) : juce::String();
}

// Shows the digits a shorter form hides: 0.1 becomes "0.10000000000000001". The exponent form for
// very large and small values keeps the text well inside the buffer.
juce::String seventeenDigitText (double value)
{
    char buffer[64];
    const auto r = std::to_chars (buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return juce::String (buffer, (size_t) (r.ptr - buffer));
}

// With no format given, to_chars picks the shorter of plain and exponent notation: 0.1 stays
// "0.1", 1e300 becomes "1e+300".
std::string shortestText (double value)
{
    char buffer[64];
    const auto r = std::to_chars (buffer, buffer + sizeof buffer, value);
    return std::string (buffer, r.ptr);
}

// A 32-bit value has at most 11 octal digits, just what the range passed here allows.
juce::String octalText (unsigned int value)
{
    char buffer[12] {};
    const auto end = std::to_chars (buffer, buffer + sizeof (buffer) - 1, value, 8).ptr;
    return juce::String (buffer, (size_t) (end - buffer));
}

juce::String timeText (double seconds)
{
    // NaN needs its own test, as std::max would hand it back.
    const double s = std::isnan (seconds) ? 0.0 : std::max (seconds, 0.0);
    // Whole tenths first: splitting 59.96 s before rounding would give "0:60.0".
    const double tenths = std::round (std::min (s, 1e15) * 10.0);
    // The cap of 1e15 s above keeps this cast in range, even for infinity. For 65 s there are 650
    // tenths, so 1 minute and a rest of 5.0, padded to "05.0".
    const auto minutes = (long long) std::floor (tenths / 600.0);
    const double rest = (tenths - (double) minutes * 600.0) / 10.0;
    return juce::String (minutes) + ":" + fixedText (rest, 1).paddedLeft ('0', 4);
}

juce::String signedMilliseconds (double seconds)
{
    // The sign is written apart from the digits, so fixedText gets the absolute value: -0.0005 s
    // gives "-" and "0.5".
    const double ms = seconds * 1000.0;
    return (ms >= 0.0 ? "+" : "-") + fixedText (std::abs (ms), 1);
}

} // namespace tc
