#pragma once

#include "analysis/tracking/Grid.h"
#include "writers/ClipSpec.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <utility>
#include <vector>

/* What the warp view's drawing and hit test decide, as pure functions of the grid and of
   pixel figures. Message thread in the window; any thread. */
namespace tc::view
{

/** The view's bands from the top for a height in px: an 18 px margin, the handle strip
    (up to 30 px), a gap (up to 4 px), the waveform, 2 px, a 16 px text row, 18 px. */
struct Rows
{
    float strip = 0, stripBottom = 18, waveTop = 18, waveHeight = 0;
    float waveBottom() const { return waveTop + waveHeight; }
};
Rows rowsFor (float height);

/** Every how many bars a bar line, tag and number are drawn, for bars barPixels wide:
    1, 4, 16 or 64. */
int barStride (double barPixels);

/** The length in beats of the bar that beat k (counted from the 1) starts: the meter
    without set 1s, else the distance to the next bar start within meter + 1 beats. */
int barLength (const Grid& grid, long long k);

/** Where one fixed tempo through the 1 (oneTime + beat * secondsPerBeat) puts beat r
    against the grid, in ms: positive when the fixed grid comes first. */
double driftMilliseconds (const Grid& grid, double r, double oneTime, double secondsPerBeat);

/** The ORIGINAL text for a drift in ms: "... %1 MS EARLY HERE" for 0 and above, else LATE,
    with the nearest whole number of |drift|. */
juce::String driftText (double milliseconds);

/** The WARPED text: every beat on Live's grid, or a marker on every bar / every 8 bars. */
juce::String warpedText (bool liveExact, MarkerSpacing spacing);

/** The tempo around a time: over the beats from two before to three after it (at most 5
    intervals, inside the beats); the grid's tempo with fewer than 2 beats. */
double localTempo (const Grid& grid, double seconds);

/** "BAR %1   BEAT %2   //   %3 BPM" for the playhead at `seconds`; up to half a millisecond
    before a beat counts as on it. */
juce::String playheadText (const Grid& grid, double seconds);

/** The red bars' alpha at a morph blend: round (255 * 0.85 * (1 - blend)), clamped to a byte. */
juce::uint8 redBarAlpha (double blend);

/** The beats (counted from the 1, on one fixed tempo) that get a red bar for fixed-tempo
    beats u0..u1 of the visible range: every bar, or every bar start under the set 1s. */
std::vector<long long> redBarBeats (const Grid& grid, double u0, double u1);

/** A check stretch's x span [x1, x2] in the plot (left edge plotLeft, right plotRight),
    at least minWidth px wide, from its ends' x. */
std::pair<float, float> checkSpan (float fromX, float toX, float plotLeft, float plotRight, float minWidth);

/** Whether a bar tag at x (its handle from x - 12, its number up to x + 36) would run under
    a visible THE 1 button, given as its span of x (nullopt when hidden), 6 px around it. */
bool tagUnderButton (float x, std::optional<juce::Range<float>> earlier, std::optional<juce::Range<float>> later);

/** Where THE 1 EARLIER and THE 1 LATER stand in a view `width` px wide: 56 x 28 at y 20,
    26 px in from either end, in the handle strip. The one the tag of the 1 (at oneTagX;
    nullopt when the 1 has no tag in view) would run under steps down out of the strip, to
    just below `stripBottom`, so the handle of bar 1 always shows and no other tag hides. */
struct OneKeys
{
    juce::Rectangle<int> earlier, later;
};
OneKeys oneKeys (int width, float stripBottom, std::optional<float> oneTagX);

} // namespace tc::view
