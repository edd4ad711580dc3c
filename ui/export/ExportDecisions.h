#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// What the export dialog decides without a screen: reading the tempo field, when to ask
// before a big jump, the texts it shows, and where its parts go. Texts come translated.
namespace tc::exportdialog
{

/** Odd bars as the user's DAW numbers them: {bar number, beats}. */
using OddBars = std::vector<std::pair<juce::int64, int>>;

/** The number in a tempo field: every ',' counts as '.', then the leading decimal number
    is read ("120,5" is 120.5, "1.2.3" is 1.2); text without one reads 0. Locale-free. */
double parseTempo (const juce::String& text);

/** Whether a tempo lies within [minBpm, maxBpm], 1e-6 of slack at either end. */
bool tempoAllowed (double tempo, double minBpm, double maxBpm);

/** More than 20 % away from the song's tempo, so the dialog asks first. Compared with a
    tolerance of 1e-9: in doubles 148.8 / 124 - 1 lands just above 0.2, and exactly 20 %
    must count as 20 % at every tempo. */
bool bigJump (double tempo, double ownBpm);

/** The tempo field's first text: the song's tempo rounded half away from zero, at least 1. */
juce::String startingTempo (double ownBpm);

/** The throttle card's headline: faster is the throttle, slower (or equal) the brakes. */
juce::String headline (double fromBpm, double toBpm);

/** The throttle card's advice, naming both tempos. */
juce::String advice (double fromBpm, double toBpm);

/** The KEEP THE INTRO tooltip for an intro of that many bars. */
juce::String introTip (int bars);

/** The intro bars an export carries: none without KEEP THE INTRO, else the 3/4 count for
    a waltz exported in 3/4 and the 4/4 count otherwise. */
int introBarsChosen (bool keepIntro, bool waltzIn3, int introBars3, int introBars4);

/** The instructions for the user's DAW, given the intro bars chosen. */
juce::String dawText (int introBars, bool waltzIn3);

/** "Odd bars for your DAW: ..." with every bar number raised by `raise`. */
juce::String oddBarsSentence (const OddBars& bars, juce::int64 raise);

/** The hint beside the tempo field: the song's tempo when valid, else the allowed range. */
juce::String tempoHint (bool valid, double ownBpm, double minBpm, double maxBpm);

/** Its colour: red when invalid, gold on a big jump, else dim. */
juce::Colour tempoHintColour (bool valid, bool jump);

/** The odd-bars block's height for a text of that many lines: 0 without odd bars, else
    3 to 12 lines of 16 px plus 4. */
int oddBarsHeight (bool anyOddBars, int lines);

/** How many lines the block may draw in a height of oddBarsHeight. */
int oddBarsMaxLines (int height);

/** The panel's height: 380 plus the YOUR DAW block and the odd-bars block. */
int panelHeight (int extraHeight, int oddBarsBlock);

/** Where the panel's children go, for a panel W wide with an odd-bars block H and a YOUR
    DAW block E high. */
struct PanelLayout
{
    juce::Rectangle<int> wav, aiff, keepIntro, fourFour, threeFour, tempoField, exportButton, cancelButton;
    juce::Rectangle<int> meterNote, bpmLabel, tempoHint;
};
PanelLayout panelLayout (int W, int H, int E);

/** The throttle card over a panel of w x h: its metal box, the inner plate, the text
    column and the two buttons. */
struct CardLayout
{
    juce::Rectangle<int> box, plate, backOff, punchIt;
    int textX = 65;
    int textWidth = 0;
};
CardLayout cardLayout (int w, int h);

} // namespace tc::exportdialog
