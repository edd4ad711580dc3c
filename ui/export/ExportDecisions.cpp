/*
 * Turns plain numbers and flags into the export dialog's decisions, texts and rectangles, with no
 * state kept between calls. A typed tempo goes through parseTempo, then tempoAllowed and bigJump,
 * whose answers pick the hint, its colour and whether to ask first. The intro bars chosen feed the
 * DAW text and raise the odd-bar numbers, so both speak of the same positions. Heights come before
 * positions: oddBarsHeight feeds panelHeight and panelLayout, and oddBarsMaxLines turns it back
 * into a line count.
 */
#include "ui/export/ExportDecisions.h"

#include "space/Colours.h"
#include "text/Translations.h"
#include "writers/ExportNaming.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tc::exportdialog
{

double parseTempo (const juce::String& text)
{
    // from_chars skips no white space, so leading blanks go first; whatever follows the number is
    // ignored, because r.ptr is not checked.
    const auto s = text.replaceCharacter (',', '.').trimStart().toStdString();
    double value = 0.0;
    // The field admits digits, '.' and ',' only; from_chars also refuses a sign, hex and
    // infinities, which a pasted text could bring.
    const auto r = std::from_chars (s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    // Text without a number, or with one too large for a double, reads 0, which tempoAllowed
    // refuses whenever the lower limit is above its slack.
    return r.ec == std::errc() && std::isfinite (value) ? value : 0.0;
}

bool tempoAllowed (double tempo, double minBpm, double maxBpm)
{
    return minBpm - 1e-6 <= tempo && tempo <= maxBpm + 1e-6;
}

bool bigJump (double tempo, double ownBpm)
{
    // At 124 BPM, 148.8 and 99.2 still pass and 150 (about 21 % up) is a big jump; an own tempo of
    // 0 or less gives no ratio to judge, so it never asks.
    return ownBpm > 0.0 && std::abs (tempo / ownBpm - 1.0) > 0.2 + 1e-9;
}

juce::String startingTempo (double ownBpm)
{
    return audioexport::tempoText (std::max (1.0, std::round (ownBpm)));
}

juce::String headline (double fromBpm, double toBpm)
{
    return toBpm > fromBpm ? tr ("Easy on the throttle!") : tr ("Easy on the brakes!");
}

juce::String advice (double fromBpm, double toBpm)
{
    return tr ("Heads up, pilot: going from %1 to %2 BPM is a big jump. Tactora keeps the key, but stretched this "
               "far, any track can start to sound smeared or watery. For the smoothest ride stay closer to %1 BPM, "
               "or punch it and have a listen!",
               audioexport::tempoText (fromBpm), audioexport::tempoText (toBpm));
}

juce::String introTip (int bars)
{
    if (bars == 1)
        return tr ("Everything before the 1 comes along, at the same tempo. The file then starts a bar earlier, so "
                   "the 1 lands on bar 2.");
    return tr ("Everything before the 1 comes along, at the same tempo. The file then starts %1 bars earlier, so "
               "the 1 lands on bar %2.",
               juce::String (bars), juce::String (bars + 1));
}

int introBarsChosen (bool keepIntro, bool waltzIn3, int introBars3, int introBars4)
{
    if (! keepIntro)
        return 0;
    return waltzIn3 ? introBars3 : introBars4;
}

juce::String dawText (int introBars, bool waltzIn3)
{
    if (introBars > 0)
    {
        const juce::String bar (introBars + 1);
        return waltzIn3 ? tr ("For Logic, Cubase and every other DAW: every beat on the grid at your tempo, the intro "
                              "too. Set your DAW to the same tempo in 3/4 and put the file on bar 1: the 1 lands on "
                              "bar %1.",
                              bar)
                        : tr ("For Logic, Cubase and every other DAW: every beat on the grid at your tempo, the intro "
                              "too. Set your DAW to the same tempo and put the file on bar 1: the 1 lands on bar %1.",
                              bar);
    }
    return waltzIn3 ? tr ("For Logic, Cubase and every other DAW: the file starts right on the 1, with every beat on "
                          "the grid at your tempo. Set your DAW to the same tempo in 3/4 and put the file on bar 1.")
                    : tr ("For Logic, Cubase and every other DAW: the file starts right on the 1, with every beat on "
                          "the grid at your tempo. Set your DAW to the same tempo and put the file on bar 1.");
}

juce::String oddBarsSentence (const OddBars& bars, juce::int64 raise)
{
    // Works on a copy, so one list can be worded with several raises: bar 5 raised by 4 reads 9.
    auto raised = bars;
    for (auto& bar : raised)
        bar.first += raise;
    return tr ("Odd bars for your DAW: %1. Give them that meter there and every 1 lands on a bar line.",
               audioexport::oddBarsList (raised, SIZE_MAX));
}

juce::String tempoHint (bool valid, double ownBpm, double minBpm, double maxBpm)
{
    if (valid)
        return tr ("The track runs at %1 BPM: the closer you stay, the cleaner it sounds.",
                   audioexport::tempoText (ownBpm));
    return tr ("Choose a tempo between %1 and %2 BPM.", audioexport::tempoText (minBpm),
               audioexport::tempoText (maxBpm));
}

juce::Colour tempoHintColour (bool valid, bool jump)
{
    // Validity comes first: an empty field reads 0, which also counts as a big jump and must show
    // red, not gold.
    if (! valid)
        return space::colours::alert;
    return jump ? space::colours::gold : space::colours::dim;
}

int oddBarsHeight (bool anyOddBars, int lines)
{
    return anyOddBars ? std::clamp (lines, 3, 12) * 16 + 4 : 0;
}

int oddBarsMaxLines (int height)
{
    // Undoes oddBarsHeight: 52 px gives 3 lines, 100 gives 6 and 196 gives 12. Heights under 52, 0
    // included, give 3.
    return (std::max (height, 52) - 52) / 16 + 3;
}

int panelHeight (int extraHeight, int oddBarsBlock)
{
    return extraHeight + oddBarsBlock + 380;
}

// H moves all the parts down, E only the tempo field, its labels and the buttons below it. At W
// 500 the format keys span x 24 to 254, and the right column starts at 278 with 198 px left. With
// E at 0 the meter keys get the tempo field's place, so they must be hidden then.
PanelLayout panelLayout (int W, int H, int E)
{
    PanelLayout l;
    l.wav = { 24, H + 160, 110, 36 };
    l.aiff = { l.wav.getRight() + 10, H + 160, 110, 36 };
    const int keepX = l.aiff.getRight() + 24;
    l.keepIntro = { keepX, H + 160, std::max (0, W - 24 - keepX), 36 };
    l.fourFour = l.wav.withY (H + 256);
    l.threeFour = l.aiff.withY (H + 256);
    l.tempoField = { 24, H + E + 256, 110, 40 };

    // The row is cut from the right: at W 500 EXPORT takes x 306 to 476 and CANCEL 176 to 296.
    juce::Rectangle<int> row (24, H + E + 326, std::max (0, W - 48), 40);
    l.exportButton = row.removeFromRight (std::min (W - 48, 170));
    row.removeFromRight (10);
    l.cancelButton = row.removeFromRight (120);

    l.meterNote = { keepX, l.threeFour.getY() - 6, std::max (0, W - 24 - keepX), l.threeFour.getHeight() + 12 };
    l.bpmLabel = { l.tempoField.getRight() + 10, l.tempoField.getY(), 60, l.tempoField.getHeight() };
    const int hintX = l.tempoField.getRight() + 56;
    l.tempoHint = { hintX, l.tempoField.getY() - 4, std::max (0, W - 24 - hintX), l.tempoField.getHeight() + 8 };
    return l;
}

CardLayout cardLayout (int w, int h)
{
    CardLayout c;
    const int y0 = (h - 256) / 2; // truncates toward zero
    const int inner = std::max (w - 42, 0);
    c.box = { 14, y0, w - 28, 256 };
    c.plate = { 21, y0 + 7, inner, 242 };
    c.textWidth = std::max (inner - 62, 0);

    const int cw = std::max (w - 78, 0);
    const int end = std::max (w - 39, 39);
    // At w 500 the row runs from x 39 to 461, where the text column ends too: PUNCH IT takes 311
    // to 461, BACK OFF 171 to 301.
    juce::Rectangle<int> row (end - cw, y0 + 195, cw, 40);
    c.punchIt = row.removeFromRight (std::min (cw, 150));
    row.removeFromRight (10);
    c.backOff = row.removeFromRight (130);
    return c;
}

} // namespace tc::exportdialog
