/*
 * Checks number and text formatting against two kinds of expectation: the C library's own
 * snprintf, run on the same format and value, and texts written out by hand. The comparisons with
 * snprintf need the process to be in the C numeric locale, so the two tests that switch to a
 * locale with a decimal comma save the old one and put it back. The others pin the 511 character
 * limit, the list of spans and the interface's time text.
 */
#include "text/LocaleFreeNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>

using tc::printfText;

namespace
{
std::string viaPrintf (const char* fmt, double v)
{
    char buffer[512];
    std::snprintf (buffer, sizeof (buffer), fmt, v);
    return buffer;
}

std::string viaPrintf (const char* fmt, long long v)
{
    char buffer[512];
    std::snprintf (buffer, sizeof (buffer), fmt, v);
    return buffer;
}
} // namespace

TEST (Format, FloatsMatchPrintfInTheCLocale)
{
    const char* const formats[] = { "%.0f", "%.1f", "%.2f", "%+.2f", "%.3f", "%f", "%8.2f", "%-8.1f|", "%08.2f",
                                    "% .1f", "%e", "%.2E", "%g", "%.3g", "%G", "%#.0f", "%.0f%%" };
    // 0.5, 1.5 and 2.5 are exact ties, which %.0f takes to the even neighbour: 0, 2 and 2. -0.0
    // and -0.004 check that the minus sign survives rounding to zero.
    const double values[] = { 0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 12.345, -0.004, 123456.789, 1e-7, 9.999, 1e20 };
    for (const char* f : formats)
        for (const double v : values)
            EXPECT_EQ (printfText (f, v), viaPrintf (f, v)) << f << " " << v;
}

TEST (Format, IntegersStringsAndMixedLinesMatchPrintf)
{
    const char* const formats[] = { "%lld", "%5lld", "%-5lld|", "%05lld", "%+lld", "%.3lld", "%llx", "%llX", "%llu" };
    // The smallest long long is written as a subtraction because 9223372036854775808 doesn't fit
    // the type as a literal.
    const long long values[] = { 0, 7, -7, 42, 123456789012345LL, -9223372036854775807LL - 1 };
    for (const char* f : formats)
        for (const long long v : values)
        {
            if (f[std::char_traits<char>::length (f) - 1] != 'd' && v < 0)
                continue; // unsigned conversions of negatives are not printf's business either
            EXPECT_EQ (printfText (f, v), viaPrintf (f, v)) << f << " " << v;
        }

    EXPECT_EQ (printfText ("%d stretch(es) to check by ear: %s%s", 7, "1-2s", " ..."), "7 stretch(es) to check by ear: 1-2s ...");
    EXPECT_EQ (printfText ("%s|%5s|%-5s|%.2s", "ab", "ab", "ab", "abcdef"), "ab|   ab|ab   |ab");
    EXPECT_EQ (printfText ("%c%zu%%", 'x', (size_t) 12), "x12%");
    EXPECT_EQ (printfText ("%*d|%.*f", 4, 7, 2, 1.0), "   7|1.00");
}

TEST (Format, KeepsAtMost511Characters)
{
    const std::string long600 (600, 'a');
    EXPECT_EQ (printfText ("%s", long600.c_str()).size(), 511u);
    // The limit counts the whole result, so after the x only 510 of the 600 letters fit.
    EXPECT_EQ (printfText ("x%s", long600.c_str()), "x" + std::string (510, 'a'));
    EXPECT_EQ (printfText ("%100000d", 5).size(), 511u);
    EXPECT_EQ (printfText ("%.100000f", 0.5).size(), 511u);
    EXPECT_EQ (printfText ("%.0f", 1e308).size(), 309u);
    EXPECT_EQ (printfText ("short %d", 1), "short 1");
}

TEST (Format, NumbersIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied at once, since the next setlocale call may overwrite the string it returned.
    const std::string saved = previous != nullptr ? previous : "C";
    bool changed = false;
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8" })
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
        {
            changed = true;
            break;
        }

    // Formatted while the comma locale is active, but compared only after the old one is back:
    // GTEST_SKIP returns from the test, and by then nothing is left to restore.
    const std::string spread = printfText ("one line: spread %.1f ms", 12.5);
    std::setlocale (LC_NUMERIC, saved.c_str());

    if (! changed)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ (spread, "one line: spread 12.5 ms");
}

TEST (Format, SpanListsWholeSecondsUpToTheLimit)
{
    const std::vector<std::pair<double, double>> spans { { 1.2, 4.6 }, { 10.0, 12.49 }, { 30.5, 31.0 } };
    EXPECT_EQ (tc::spanList (spans, 6), "1-5s, 10-12s, 30-31s"); // %.0f rounds 30.5 to even
    EXPECT_EQ (tc::spanList (spans, 2), "1-5s, 10-12s");
    EXPECT_EQ (tc::spanList ({}, 6), "");
}

// The interface's numbers.
namespace
{

// Minutes, a colon and tenths of seconds; the seconds are rounded before the minutes are
// split off, so nothing reads ":60.0".
TEST (NumberText, TimeText)
{
    // Negative and NaN times read as zero. 59.96 becomes 60.0 and so 1:00.0, and 3599.99 gives
    // 60:00.0 because minutes run on past 59.
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { -3.0, "0:00.0" },  { 0.0, "0:00.0" },   { 5.0, "0:05.0" },     { 59.0, "0:59.0" },
        { 59.96, "1:00.0" }, { 83.4, "1:23.4" },  { 119.97, "2:00.0" },  { 754.5, "12:34.5" },
        { 3599.99, "60:00.0" }, { 0.04, "0:00.0" }, { 0.05, "0:00.1" },
        { std::numeric_limits<double>::quiet_NaN(), "0:00.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::timeText (c.seconds), c.text) << c.seconds;
}

// Numbers keep their "." whatever the C locale says.
TEST (NumberText, NoLocale)
{
    const auto* old = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    // With none of these installed the loop changes nothing, and the expectations below are still
    // checked in the locale already set.
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8" })
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
            break;
    EXPECT_EQ (tc::fixedText (1234.5678, 2), "1234.57");
    EXPECT_EQ (tc::timeText (83.4), "1:23.4");
    // Takes seconds and gives milliseconds: -0.0012 s is -1.2 ms, and zero gets a plus sign.
    EXPECT_EQ (tc::signedMilliseconds (-0.0012), "-1.2");
    EXPECT_EQ (tc::signedMilliseconds (0.0), "+0.0");
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_EQ (tc::fixedText (std::numeric_limits<double>::infinity(), 2), "");
}

} // namespace
