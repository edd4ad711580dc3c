#include "batch/NaturalOrder.h"

namespace tc::batch
{
namespace
{
// Token classes in their order: anything below the digits comes first.
enum Class : int
{
    other = 0,
    digits = 1,
    letter = 2,
    end = -1
};

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

bool isAsciiLetter (juce::juce_wchar c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

struct Token
{
    int cls = end;
    juce::juce_wchar c = 0;                  // other and letter: the (upper-cased) character
    juce::String::CharPointerType from { nullptr }; // digits: the run
    int length = 0, zeros = 0;               // digits: run length and its leading zeros
};

Token next (juce::String::CharPointerType& p) noexcept
{
    Token t;
    if (p.isEmpty())
        return t;

    const auto c = *p;
    if (isSpace (c))
    {
        while (isSpace (*p))
            ++p;
        t.cls = other;
        t.c = ' ';
        return t;
    }
    if (isDigit (c))
    {
        t.cls = digits;
        t.from = p;
        bool leading = true;
        while (isDigit (*p))
        {
            leading = leading && *p == '0';
            t.zeros += leading ? 1 : 0;
            ++t.length;
            ++p;
        }
        return t;
    }
    ++p;
    // Everything outside ASCII counts as a letter; ASCII punctuation and controls as other.
    t.cls = (c >= 0x80 || isAsciiLetter (c)) ? letter : other;
    t.c = juce::CharacterFunctions::toUpperCase (c);
    return t;
}

// By value: fewer significant digits is smaller, then digit by digit; the same value with
// more leading zeros first, so "01" and "1" still have an order.
int compareDigits (const Token& a, const Token& b) noexcept
{
    const int sa = a.length - a.zeros, sb = b.length - b.zeros;
    if (sa != sb)
        return sa < sb ? -1 : 1;
    auto pa = a.from + a.zeros, pb = b.from + b.zeros;
    for (int i = 0; i < sa; ++i, ++pa, ++pb)
        if (*pa != *pb)
            return *pa < *pb ? -1 : 1;
    if (a.zeros != b.zeros)
        return a.zeros > b.zeros ? -1 : 1;
    return 0;
}
} // namespace

int compareNames (const juce::String& a, const juce::String& b) noexcept
{
    auto pa = a.getCharPointer(), pb = b.getCharPointer();
    for (;;)
    {
        const auto ta = next (pa), tb = next (pb);
        if (ta.cls != tb.cls)
            return ta.cls < tb.cls ? -1 : 1; // end (-1) first: a leading part comes first
        if (ta.cls == end)
            return 0;
        if (ta.cls == digits)
        {
            if (const int r = compareDigits (ta, tb); r != 0)
                return r;
        }
        else if (ta.c != tb.c)
            return ta.c < tb.c ? -1 : 1;
    }
}

} // namespace tc::batch
