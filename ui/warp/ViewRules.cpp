/*
 * Turns the grid and pixel sizes into the layout, texts and beat choices that the warp view draws,
 * without keeping state. The drift from driftMilliseconds feeds driftText, and playheadText takes
 * its BPM from localTempo. oneKeys tests each button with tagUnderButton, the rule paintBeats also
 * uses to leave out bar tags, so a change there moves buttons and hides tags together.
 */
#include "ui/warp/ViewRules.h"

#include "text/Translations.h"
#include "text/LocaleFreeNumbers.h"

#include <algorithm>
#include <cmath>

namespace tc::view
{
namespace
{
// How far before a beat the playhead still reads as that beat.
constexpr double onBeatSeconds = 0.0005;
} // namespace

Rows rowsFor (float h)
{
    Rows r;
    // The 36 px are the top and bottom margins; strip, gap and waveform then take what is left in
    // that order. For h = 200: inner 164, strip 30, gap 4, waveTop 52, waveHeight 112, which
    // leaves 2 + 16 + 18 px below.
    const float inner = std::max (h - 36.0f, 0.0f);
    r.strip = std::min (inner, 30.0f);
    const float gap = std::min (inner - r.strip, 4.0f);
    r.stripBottom = 18.0f + r.strip;
    r.waveTop = 18.0f + r.strip + gap;
    r.waveHeight = std::max (inner - r.strip - gap - 18.0f, 0.0f);
    return r;
}

int barStride (double barPixels)
{
    // Each stride divides the next, so bars drawn when zoomed out stay drawn when zoomed in.
    if (barPixels > 28.0)
        return 1;
    if (barPixels > 10.0)
        return 4;
    if (barPixels > 3.0)
        return 16;
    return 64;
}

int barLength (const Grid& grid, long long k)
{
    const int m = grid.meter();
    if (grid.setOnes.empty())
        return m;
    // A set 1 can cut a bar short: in 4/4 with one three beats on, j = 3 is returned.
    for (int j = 1; j <= m + 1; ++j)
        if (grid.barAndBeat (k + j).second == 0)
            return j;
    return m;
}

double driftMilliseconds (const Grid& grid, double r, double oneTime, double secondsPerBeat)
{
    return (grid.timeAtBeat (r) - (oneTime + r * secondsPerBeat)) * 1000.0;
}

juce::String driftText (double ms)
{
    // The sign lives in the wording only, so -12.4 reads as 12 MS LATE.
    const auto amount = juce::String ((long long) std::llround (std::abs (ms)));
    return ms >= 0.0 ? tr ("ORIGINAL  //  ONE FIXED BPM (RED BARS) IS %1 MS EARLY HERE", amount)
                     : tr ("ORIGINAL  //  ONE FIXED BPM (RED BARS) IS %1 MS LATE HERE", amount);
}

juce::String warpedText (bool liveExact, MarkerSpacing spacing)
{
    if (liveExact)
        return tr ("WARPED  //  EVERY BEAT ON LIVE'S GRID");
    if (spacing == MarkerSpacing::everyBar)
        return tr ("WARPED  //  A ZOVO MARKER ON EVERY BAR");
    return tr ("WARPED  //  A ZOVO MARKER EVERY 8 BARS");
}

double localTempo (const Grid& grid, double seconds)
{
    const int n = (int) grid.beats.size();
    if (n < 2)
        return grid.tempo;
    // beatAtTime counts from the 1, so grid.one turns it into a list index; clamping before the
    // cast keeps far-off times within int.
    const double at = std::floor (grid.one + grid.beatAtTime (seconds));
    const int k = (int) std::clamp (at, 0.0, (double) (n - 2));
    // In mid-track this spans 5 intervals, and 2.5 s over them gives 120 BPM. For k = 0 only beats
    // 0 to 3 remain.
    const int lo = std::max (k - 2, 0), hi = std::min (k + 3, n - 1);
    const double span = grid.beats[(size_t) hi] - grid.beats[(size_t) lo];
    return span > 0.0 ? (hi - lo) * 60.0 / span : grid.tempo;
}

juce::String playheadText (const Grid& grid, double seconds)
{
    // A seek onto a beat lands up to a few samples before it (the transport counts whole
    // samples of the file and of the output): that still reads as the beat.
    const auto [bar, beat] = grid.barAndBeat ((long long) std::floor (grid.beatAtTime (seconds + onBeatSeconds)));
    return tr ("BAR %1   BEAT %2   //   %3 BPM", juce::String (bar + 1), juce::String (beat + 1),
               fixedText (localTempo (grid, seconds), 2));
}

juce::uint8 redBarAlpha (double blend)
{
    // Blend 0 gives 217, 0.5 gives 108 and 1 gives 0.
    const double a = std::round (255.0 * 0.85 * (1.0 - blend));
    return (juce::uint8) std::clamp (std::isfinite (a) ? a : 0.0, 0.0, 255.0);
}

std::vector<long long> redBarBeats (const Grid& grid, double u0, double u1)
{
    std::vector<long long> out;
    if (! std::isfinite (u0) || ! std::isfinite (u1))
        return out;
    const int m = grid.meter();
    // Rounding down to a multiple of the meter keeps the steps on bar starts, before the 1 too: u0
    // = 9.5 and u1 = 17.2 in 4/4 give 8, 12 and 16.
    const auto first = (long long) std::floor ((u0 - 1.0) / m) * m;
    const auto last = (long long) std::ceil (u1 + 1.0);
    const bool odd = ! grid.setOnes.empty();
    for (long long beat = first; beat <= last; beat += odd ? 1 : m)
        if (! odd || grid.barAndBeat (beat).second == 0)
            out.push_back (beat);
    return out;
}

std::pair<float, float> checkSpan (float fromX, float toX, float plotLeft, float plotRight, float minWidth)
{
    const float x1 = std::max (fromX, plotLeft);
    // The minimum width is applied last, so a stretch from 100 to 100.4 still covers 100 to 102.
    return { x1, std::max (std::min (toX, plotRight), x1 + minWidth) };
}

bool tagUnderButton (float x, std::optional<juce::Range<float>> earlier, std::optional<juce::Range<float>> later)
{
    const auto under = [x] (const std::optional<juce::Range<float>>& b) {
        return b && x - 12.0f < b->getEnd() + 6.0f && x + 36.0f > b->getStart() - 6.0f;
    };
    return under (earlier) || under (later);
}

OneKeys oneKeys (int width, float stripBottom, std::optional<float> oneTagX)
{
    OneKeys keys { { 26, 20, 56, 28 }, { width - 82, 20, 56, 28 } };
    const auto span = [] (juce::Rectangle<int> r) { return juce::Range<float> ((float) r.getX(), (float) r.getRight()); };
    const int below = (int) std::ceil (stripBottom) + 4;
    // Each button is tested alone, so only the covered one moves: a tag at x = 60 lowers the
    // earlier one to y 52 when stripBottom is 48.
    if (oneTagX && tagUnderButton (*oneTagX, span (keys.earlier), std::nullopt))
        keys.earlier.setY (below);
    if (oneTagX && tagUnderButton (*oneTagX, std::nullopt, span (keys.later)))
        keys.later.setY (below);
    return keys;
}

} // namespace tc::view
