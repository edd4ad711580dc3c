/*
 * Checks how tooltipLines wraps text to a width, measuring the returned lines with the same font
 * it was given. One test covers spaced text and the special inputs; the other covers translated
 * text in scripts without spaces, which needs an installed CJK face and changes the current
 * language while it runs.
 */
#include "space/Fonts.h"
#include "space/TooltipText.h"
#include "text/Translations.h"

#include <gtest/gtest.h>

namespace
{
using tc::space::tooltipLines;

// Gives 0 for an empty list, so a width check alone would pass on no lines; the tests check the
// line count as well.
float widest (const juce::StringArray& lines, const juce::Font& font)
{
    float w = 0.0f;
    for (const auto& line : lines)
        w = std::max (w, font.getStringWidthFloat (line));
    return w;
}

juce::String withoutSpaces (const juce::String& s)
{
    return s.removeCharacters (" \n");
}

// Latin text breaks only at spaces, within the width, and evenly: the last line is not a
// lost word.
TEST (TooltipText, LatinBreaksAtSpaces)
{
    const juce::Font font (13.0f, juce::Font::bold);
    const juce::String text = "How many warp markers go to Live: every beat, every bar or every 8 bars. Between two "
                              "markers the music keeps its own timing: fine on a track made on a clock, looser on a "
                              "live drummer.";
    const auto lines = tooltipLines (text, font, 400.0f);
    ASSERT_GE (lines.size(), 2);
    EXPECT_LE (widest (lines, font), 400.0f);
    // Each break may swallow exactly one space and nothing else, or the joined text would differ.
    EXPECT_EQ (lines.joinIntoString (" "), text);
    EXPECT_GT (font.getStringWidthFloat (lines[lines.size() - 1]), 0.5f * widest (lines, font));

    EXPECT_EQ (tooltipLines ("How loud the clicks play", font, 400.0f), juce::StringArray ({ "How loud the clicks play" }));
    // A newline forces a break even though both words would fit on one line.
    EXPECT_EQ (tooltipLines ("one\ntwo", font, 400.0f), juce::StringArray ({ "one", "two" }));
    // A word wider than the limit stays whole on a line of its own and overruns the 40.
    EXPECT_EQ (tooltipLines ("a Supercalifragilisticexpialidocious b", font, 40.0f),
               juce::StringArray ({ "a", "Supercalifragilisticexpialidocious", "b" }));
    EXPECT_TRUE (tooltipLines ("", font, 400.0f).isEmpty());
}

// Japanese and Chinese break between characters, never before closing punctuation, and
// keep the width JUCE's own layout overruns.
TEST (TooltipText, UnspacedScriptsBreakBetweenCharacters)
{
    const auto face = tc::space::detail::systemFace ("Noto Sans CJK JP", "Bold");
    // Without the face the widths would be those of some other font, so the test is skipped, not
    // failed.
    if (face == nullptr)
        GTEST_SKIP() << "no CJK face installed";
    const auto font = juce::Font (face).withHeight (13.0f);
    const char* const closers[] = { "\xe3\x80\x81", "\xe3\x80\x82", "\xef\xbc\x9a", "\xef\xbc\x89", "\xef\xbc\x8c" };
    for (const int language : { 2, 3 })
    {
        tc::setCurrentLanguage (language);
        for (const auto* key : { "How many warp markers go to Live: every beat, every bar or every 8 bars. Between two "
                                 "markers the music keeps its own timing: fine on a track made on a clock, looser on a "
                                 "live drummer.",
                                 "Bars of 4 beats (4/4) or of 3 (3/4, a waltz): click to switch when Tactora counted them "
                                 "wrong. The 1 moves with it; %1 undoes it." })
        {
            const auto text = tc::tr (key, "Ctrl+Z");
            const auto lines = tooltipLines (text, font, 400.0f);
            EXPECT_GE (lines.size(), 2) << text;
            EXPECT_LE (widest (lines, font), 400.0f) << text;
            // A break may fall at a space or between two characters, so spaces are left out of
            // both sides; any lost, doubled or reordered character still shows.
            EXPECT_EQ (withoutSpaces (lines.joinIntoString ("")), withoutSpaces (text));
            for (const auto& line : lines)
                for (const auto* closer : closers)
                    EXPECT_FALSE (line.startsWith (juce::String::fromUTF8 (closer))) << line;
        }
    }
    // The EXPECT checks above don't leave the test, so this is reached after a failure too; an
    // ASSERT in the loop would return first and leave the language changed for later tests.
    tc::setCurrentLanguage (0);
}

} // namespace
