#include "ui/warp/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace
{

// Minutes, a colon and tenths of seconds; the seconds are rounded before the minutes are
// split off, so nothing reads ":60.0".
TEST (NumberText, TimeText)
{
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
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8" })
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
            break;
    EXPECT_EQ (tc::fixedText (1234.5678, 2), "1234.57");
    EXPECT_EQ (tc::timeText (83.4), "1:23.4");
    EXPECT_EQ (tc::signedMilliseconds (-0.0012), "-1.2");
    EXPECT_EQ (tc::signedMilliseconds (0.0), "+0.0");
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_EQ (tc::fixedText (std::numeric_limits<double>::infinity(), 2), "");
}

} // namespace
