/*
 * Checks the functions that decide what the export dialog accepts, says and how it is laid out,
 * without opening a window. A typed tempo goes from parsing to the limit check to the big-jump
 * question, and the same numbers then feed headlines, hints, bar counts, heights and rectangles.
 * Nearly every test walks a table and streams the input on failure, so a broken row names itself.
 * The current language is shared between tests: those that compare English sentences select
 * language 0 first, and those that switch away from it put it back.
 */
#include "ui/export/ExportDecisions.h"

#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/export/ExportPanel.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
namespace d = tc::exportdialog;
using tc::ExportPanel;

// The bytes are the UTF-8 form of the character, so they go through CharPointer_UTF8; a plain char
// pointer is meant for ASCII only.
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

TEST (ExportDecisions, TempoParsing)
{
    // Comma and point both count as the decimal separator, and reading stops at a second separator
    // or at the first character that is no digit: "1.2.3" gives 1.2 and "1e3" gives 1, as
    // exponents aren't read. Text without a leading number gives 0, which the limit check then
    // turns down.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "120,5", 120.5 }, { "120.5", 120.5 }, { "128", 128.0 },  { ",5", 0.5 },   { "1.2.3", 1.2 },
        { "99,5,1", 99.5 }, { "12a", 12.0 },    { "abc", 0.0 },    { "", 0.0 },     { ".", 0.0 },
        { ",", 0.0 },       { "inf", 0.0 },     { "nan", 0.0 },    { "0x80", 0.0 }, { "1e3", 1.0 },
    };
    std::setlocale (LC_ALL, "de_DE.UTF-8"); // a decimal comma in the C locale must not matter
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (d::parseTempo (c.text), c.value) << c.text;
    // The C locale belongs to the whole process, so it goes back to the one a program starts in
    // before other tests run.
    std::setlocale (LC_ALL, "C");
}

TEST (ExportDecisions, TempoValidityAt120)
{
    // Half and double of 120.
    const struct
    {
        // Both limits belong to the range: 60 and 240 pass while 59.99 and 240.01 fail, so any
        // tolerance has to stay below 0.01 BPM. Text that can't be parsed arrives as 0 and fails
        // at the lower limit.
        const char* text;
        bool valid;
    } cases[] = {
        { "120,5", true }, { "60", true },      { "240", true }, { "59.99", false }, { "240.01", false },
        { "abc", false },  { "", false },       { "0", false },  { "60,00", true },  { "239.9999999", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (d::tempoAllowed (d::parseTempo (c.text), 60.0, 240.0), c.valid) << c.text;

    // Limits made from a tempo that doubles don't hold exactly still admit themselves.
    const double own = 127.6;
    // Halving and doubling are exact in binary, so these limits carry the rounding of 127.6
    // itself. A tempo typed right on the limit must still be let in.
    EXPECT_TRUE (d::tempoAllowed (d::parseTempo ("63.8"), 0.5 * own, 2.0 * own));
    EXPECT_TRUE (d::tempoAllowed (d::parseTempo ("255.2"), 0.5 * own, 2.0 * own));
}

TEST (ExportDecisions, BigJumpIsStrictlyMoreThanTwentyPercent)
{
    // In doubles 148.8 / 124 - 1 is 0.20000000000000018: without the tolerance exactly
    // 20 % would ask at 124 BPM but not at 120.
    const struct
    {
        // The change is measured against own in both directions, so at 120 BPM nothing is asked
        // from 96 up to 144. The tolerance has little room: 144.01 is 20.008 % up and must already
        // ask.
        double tempo, own;
        bool jump;
    } cases[] = {
        { 144.0, 120.0, false }, { 144.01, 120.0, true }, { 96.0, 120.0, false }, { 95.99, 120.0, true },
        { 148.8, 124.0, false }, { 148.81, 124.0, true }, { 99.2, 124.0, false }, { 120.0, 120.0, false },
        { 90.0, 120.0, true },   { 240.0, 120.0, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (d::bigJump (c.tempo, c.own), c.jump) << c.tempo << " at " << c.own;
}

TEST (ExportDecisions, StartingTempo)
{
    // The field starts on a whole number, with halves rounded up: 127.5 gives 128 and 127.49 gives
    // 127. The floor is 1, so 0.4 doesn't become 0.
    const struct
    {
        double own;
        const char* text;
    } cases[] = { { 127.6, "128" }, { 127.5, "128" }, { 127.49, "127" }, { 120.0, "120" }, { 0.4, "1" } };
    for (const auto& c : cases)
        EXPECT_EQ (d::startingTempo (c.own), c.text) << c.own;
}

TEST (ExportDecisions, HeadlineAndIntroTip)
{
    tc::setCurrentLanguage (0);
    // The track's own tempo comes first and the chosen one second; swapped, the throttle and brake
    // texts would trade places.
    EXPECT_EQ (d::headline (120.0, 144.01), "Easy on the throttle!");
    EXPECT_EQ (d::headline (120.0, 90.0), "Easy on the brakes!");
    // A whole tempo is written without decimals, any other with two.
    EXPECT_TRUE (d::advice (120.0, 144.01).contains ("going from 120 to 144.01 BPM"));
    EXPECT_TRUE (d::advice (120.0, 144.01).contains ("stay closer to 120 BPM"));

    // With n bars of intro the 1 lands on bar n + 1. One bar has a wording of its own, "a bar"
    // instead of a number.
    EXPECT_EQ (d::introTip (1), "Everything before the 1 comes along, at the same tempo. The file then starts a bar "
                                "earlier, so the 1 lands on bar 2.");
    EXPECT_EQ (d::introTip (2), "Everything before the 1 comes along, at the same tempo. The file then starts 2 bars "
                                "earlier, so the 1 lands on bar 3.");
}

TEST (ExportDecisions, IntroBarsChosen)
{
    // The last two arguments of the call are the intro's length in 3/4 and in 4/4. They differ, 3
    // and 2, so that taking the wrong one shows. Without the intro the answer is 0 in either
    // meter.
    const struct
    {
        bool keep, waltzIn3;
        int bars;
    } cases[] = { { false, false, 0 }, { false, true, 0 }, { true, false, 2 }, { true, true, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ (d::introBarsChosen (c.keep, c.waltzIn3, 3, 2), c.bars) << c.keep << c.waltzIn3;
}

TEST (ExportDecisions, DawTextAndOddBars)
{
    tc::setCurrentLanguage (0);
    // The first argument is the number of intro bars, the second says whether the file counts in
    // 3/4. Without an intro the text has no bar for the 1 to land on and says that the file starts
    // on it.
    EXPECT_TRUE (d::dawText (2, false).endsWith ("Set your DAW to the same tempo and put the file on bar 1: the 1 "
                                                 "lands on bar 3."));
    EXPECT_TRUE (d::dawText (1, true).contains ("in 3/4"));
    EXPECT_TRUE (d::dawText (1, true).endsWith ("the 1 lands on bar 2."));
    EXPECT_TRUE (d::dawText (0, false).contains ("starts right on the 1"));
    EXPECT_TRUE (d::dawText (0, true).contains ("same tempo in 3/4"));

    // Each pair is a bar number and its length in beats. The two intro bars are added to the
    // number only: bar 4 is announced as bar 6, bar 9 as bar 11.
    const d::OddBars bars { { 4, 5 }, { 9, 3 } };
    EXPECT_EQ (d::oddBarsSentence (bars, 2), "Odd bars for your DAW: bar 6 in 5/4, bar 11 in 3/4. Give them that "
                                             "meter there and every 1 lands on a bar line.");
}

TEST (ExportDecisions, TempoHint)
{
    tc::setCurrentLanguage (0);
    // The first argument says whether the tempo is valid. A valid one gets the track's own tempo
    // with two decimals, an invalid one gets the limits.
    EXPECT_EQ (d::tempoHint (true, 127.6, 63.8, 255.2),
               "The track runs at 127.60 BPM: the closer you stay, the cleaner it sounds.");
    EXPECT_EQ (d::tempoHint (false, 120, 60, 240), "Choose a tempo between 60 and 240 BPM.");
    EXPECT_EQ (d::tempoHintColour (true, false), tc::space::colours::dim);
    EXPECT_EQ (d::tempoHintColour (true, true), tc::space::colours::gold);
    // An invalid tempo wins over the second flag, which turns a valid one gold.
    EXPECT_EQ (d::tempoHintColour (false, true), tc::space::colours::alert);
}

TEST (ExportDecisions, PanelHeights)
{
    const struct
    {
        // A line takes 16 px and the block 4 more, with room for at least three lines and at most
        // twelve: 3 * 16 + 4 = 52, 4 * 16 + 4 = 68, 12 * 16 + 4 = 196. Without odd bars the block
        // takes no room, whatever the line count.
        bool any;
        int lines, height;
    } cases[] = { { false, 5, 0 }, { true, 0, 52 }, { true, 1, 52 }, { true, 3, 52 },
                  { true, 4, 68 }, { true, 12, 196 }, { true, 40, 196 } };
    for (const auto& c : cases)
        EXPECT_EQ (d::oddBarsHeight (c.any, c.lines), c.height) << c.lines;

    // The base of 380 grows by both extras: 380 + 96 + 196 = 672.
    EXPECT_EQ (d::panelHeight (0, 0), 380);
    EXPECT_EQ (d::panelHeight (96, 0), 476);
    EXPECT_EQ (d::panelHeight (96, 196), 672);

    // The block draws as many lines as it reserved.
    for (const int lines : { 3, 7, 12 })
        EXPECT_EQ (d::oddBarsMaxLines (d::oddBarsHeight (true, lines)), lines);
}

TEST (ExportDecisions, DoneText)
{
    tc::setCurrentLanguage (0);
    // doneText prints these bar numbers as they are, even with two intro bars, whereas
    // oddBarsSentence adds the intro. Its caller has to hand over numbers that already count it.
    const d::OddBars two { { 5, 5 }, { 9, 3 } };
    const struct
    {
        const char* bpm;
        int intro, meter;
        d::OddBars bars;
        // How many odd bars are spelled out before the ellipsis takes the place of the rest.
        size_t listed;
        juce::String text;
    } cases[] = {
        { "96", 0, 3, {}, 2, "Exported. Set your DAW to 96 BPM in 3/4 and put it on bar 1." },
        { "120", 0, 4, {}, 2, "Exported. Set your DAW to 120 BPM and put it on bar 1." },
        { "120", 2, 4, {}, 2, "Exported with its intro. Set your DAW to 120 BPM and put it on bar 1: the 1 lands on bar 3." },
        { "99.50", 1, 3, {}, 2,
          "Exported with its intro. Set your DAW to 99.50 BPM in 3/4 and put it on bar 1: the 1 lands on bar 2." },
        { "120", 2, 4, two, 2, "Exported at 120 BPM. Odd bars: bar 5 in 5/4, bar 9 in 3/4." },
        { "120", 0, 3, two, 2, "Exported at 120 BPM in 3/4. Odd bars: bar 5 in 5/4, bar 9 in 3/4." },
        { "120", 0, 4, two, 1, "Exported at 120 BPM. Odd bars: bar 5 in 5/4, " + ellipsis },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ExportPanel::doneText (c.bpm, c.intro, c.meter, c.bars, c.listed), c.text);
        if (c.bars.empty())
        {
            // The odd bars and their count can be left out, and the shorter call must give the
            // same text.
            EXPECT_EQ (ExportPanel::doneText (c.bpm, c.intro, c.meter), c.text);
        }
    }

    // A cut list ends on its ellipsis in every language, full-width stop or not.
    for (int language = 1; language < 4; ++language)
    {
        tc::setCurrentLanguage (language);
        EXPECT_TRUE (ExportPanel::doneText ("120", 0, 4, two, 1).endsWith (ellipsis)) << language;
        EXPECT_FALSE (ExportPanel::doneText ("120", 0, 4, two, 2).endsWith (ellipsis)) << language;
    }
    // A failed EXPECT doesn't leave the test, so the language is put back even after a mismatch
    // above.
    tc::setCurrentLanguage (0);
}

TEST (ExportDecisions, EveryTextIsTranslated)
{
    // A key that misses the table comes back in English: this catches a mistyped key.
    auto texts = [] {
        // The list is built anew at each call, in the language current at that moment. It goes
        // through both sides of each choice: faster and slower, with and without intro, in 3 and
        // in 4.
        return juce::StringArray { d::headline (1, 2), d::headline (2, 1), d::advice (1, 2), d::introTip (1),
                                   d::introTip (3), d::dawText (0, false), d::dawText (0, true), d::dawText (2, false),
                                   d::dawText (2, true), d::oddBarsSentence ({ { 4, 5 } }, 0),
                                   d::tempoHint (true, 120, 60, 240), d::tempoHint (false, 120, 60, 240),
                                   ExportPanel::doneText ("1", 0, 3), ExportPanel::doneText ("1", 0, 4),
                                   ExportPanel::doneText ("1", 1, 3), ExportPanel::doneText ("1", 1, 4),
                                   ExportPanel::doneText ("1", 0, 3, { { 4, 5 } }, 2),
                                   ExportPanel::doneText ("1", 0, 4, { { 4, 5 } }, 2) };
    };
    tc::setCurrentLanguage (0);
    const auto english = texts();
    tc::setCurrentLanguage (1);
    const auto spanish = texts();
    tc::setCurrentLanguage (0);
    // Index i is the same call in both lists, so an equal pair points at the text that stayed
    // English.
    for (int i = 0; i < english.size(); ++i)
        EXPECT_NE (english[i], spanish[i]);
}

TEST (ExportDecisions, PanelLayout)
{
    const auto plain = d::panelLayout (500, 0, 0);
    // The margin is 24 on both sides, so the right column ends at 500 - 24 = 476: 278 + 198, 306 +
    // 170 and 190 + 286 all do. Neighbouring buttons stand 10 apart, as in 24 + 110 + 10 = 144.
    EXPECT_EQ (plain.wav, juce::Rectangle<int> (24, 160, 110, 36));
    EXPECT_EQ (plain.aiff, juce::Rectangle<int> (144, 160, 110, 36));
    EXPECT_EQ (plain.keepIntro, juce::Rectangle<int> (278, 160, 198, 36));
    EXPECT_EQ (plain.tempoField, juce::Rectangle<int> (24, 256, 110, 40));
    EXPECT_EQ (plain.exportButton, juce::Rectangle<int> (306, 326, 170, 40));
    EXPECT_EQ (plain.cancelButton, juce::Rectangle<int> (176, 326, 120, 40));
    EXPECT_EQ (plain.tempoHint, juce::Rectangle<int> (190, 252, 286, 48));

    // A waltz with odd bars: everything below the DAW text moves down by H, the tempo by E too.
    const auto waltz = d::panelLayout (500, 52, 96);
    // Here the odd-bar height comes before the waltz extra, the other way round from panelHeight.
    // The format row moves by 52, from 160 to 212; the tempo and the bottom row move by 52 + 96 =
    // 148, from 256 to 404 and from 326 to 474.
    EXPECT_EQ (waltz.wav.getY(), 212);
    EXPECT_EQ (waltz.fourFour, juce::Rectangle<int> (24, 308, 110, 36));
    EXPECT_EQ (waltz.threeFour, juce::Rectangle<int> (144, 308, 110, 36));
    EXPECT_EQ (waltz.meterNote, juce::Rectangle<int> (278, 302, 198, 48));
    EXPECT_EQ (waltz.tempoField.getY(), 404);
    EXPECT_EQ (waltz.exportButton.getY(), 474);

    // Too narrow for the bottom row: EXPORT takes what there is, CANCEL nothing.
    const auto narrow = d::panelLayout (100, 0, 0);
    // 100 - 2 * 24 leaves 52 px, less than the usual 170. Nothing remains for CANCEL, whose width
    // must stop at 0 and not go negative.
    EXPECT_EQ (narrow.exportButton, juce::Rectangle<int> (24, 326, 52, 40));
    EXPECT_EQ (narrow.cancelButton.getWidth(), 0);
}

TEST (ExportDecisions, CardLayout)
{
    const auto c = d::cardLayout (500, 380);
    // The box keeps 14 px free on each side and is centred in height, (380 - 256) / 2 = 62. The
    // plate lies 7 px inside it all round.
    EXPECT_EQ (c.box, juce::Rectangle<int> (14, 62, 472, 256));
    EXPECT_EQ (c.plate, juce::Rectangle<int> (21, 69, 458, 242));
    EXPECT_EQ (c.textWidth, 396);
    EXPECT_EQ (c.punchIt, juce::Rectangle<int> (311, 257, 150, 40));
    EXPECT_EQ (c.backOff, juce::Rectangle<int> (171, 257, 130, 40));

    // Shorter than the card: y0 = (200 - 256) / 2 truncates to -28.
    EXPECT_EQ (d::cardLayout (500, 200).box.getY(), -28);
    // -55 / 2 truncates toward zero to -27 where rounding down would give -28, so this height
    // tells the two apart.
    EXPECT_EQ (d::cardLayout (500, 201).box.getY(), -27);
}
} // namespace
