/*
 * Runs a table of locale variable settings through systemLanguageCode and checks the two-letter
 * code that comes out.
 */
#include "platform/SystemLocale.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
TEST (SystemLocale, FirstSetVariableDecides)
{
    struct Case
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // The first non-blank variable decides, in the order LC_ALL, LC_MESSAGES, LANG. With LC_ALL
    // "C" and LANG "es_ES.UTF-8" the answer is "en": C settles it and LANG is not consulted.
    const Case cases[] = {
        { "ja_JP.UTF-8", nullptr, "", "ja" },
        { "fr_FR.UTF-8", nullptr, "", "fr" },
        { "", nullptr, "zh_CN.UTF-8", "zh" },
        { "  ", nullptr, "zh_TW", "zh" },            // blank counts as unset
        { "C", nullptr, "es_ES.UTF-8", "en" },
        { "C.UTF-8", nullptr, "es_ES.UTF-8", "en" },
        { "", nullptr, "POSIX", "en" },
        { "", nullptr, "", "en" },
        { nullptr, nullptr, nullptr, "en" },
        { nullptr, "es_MX.UTF-8", "ja_JP.UTF-8", "es" }, // LC_MESSAGES before LANG
        { "de_DE.UTF-8", "es_MX.UTF-8", "ja_JP.UTF-8", "de" },
        { nullptr, "ES", nullptr, "es" },
    };
    // All three start unset, so the machine's own locale can't leak into a case.
    tc::test::ScopedVariable all ("LC_ALL", nullptr), messages ("LC_MESSAGES", nullptr), lang ("LANG", nullptr);
    for (const auto& c : cases)
    {
        all.set (c.lcAll);
        messages.set (c.lcMessages);
        lang.set (c.lang);
        EXPECT_EQ (tc::platform::systemLanguageCode(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-") << " / " << (c.lang ? c.lang : "-");
    }
}
} // namespace
