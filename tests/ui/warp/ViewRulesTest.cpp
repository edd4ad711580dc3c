#include "ui/warp/ViewRules.h"

#include "text/Translations.h"
#include "support/Grids.h"

#include <gtest/gtest.h>

namespace
{
using tc::Grid;
namespace view = tc::view;

Grid steady (double bpm, int count, double first, int one = 0)
{
    return tc::test::steadyGrid (bpm, count, first, one);
}

struct English : ::testing::Test
{
    void SetUp() override { tc::setCurrentLanguage (0); }
};

// Every bar with a line and tag above 28 px a bar, then every 4th, 16th, 64th.
TEST (ViewRules, BarStride)
{
    const struct
    {
        double barPixels;
        int stride;
    } cases[] = { { 120.0, 1 }, { 28.01, 1 }, { 28.0, 4 }, { 10.01, 4 }, { 10.0, 16 }, { 3.01, 16 }, { 3.0, 64 }, { 0.0, 64 } };
    for (const auto& c : cases)
        EXPECT_EQ (view::barStride (c.barPixels), c.stride) << c.barPixels;
}

// A bar is as long as the meter unless set 1s make it shorter or one beat longer.
TEST (ViewRules, BarLength)
{
    auto g = steady (120.0, 40, 0.0);
    EXPECT_EQ (view::barLength (g, 0), 4);
    g.setOnes = { 5, 11 }; // bars 0-4 (five beats), 5-8, 9-10 (two), 11-...
    const struct
    {
        long long k;
        int length;
    } cases[] = { { 0, 5 }, { 5, 4 }, { 9, 2 }, { 11, 4 }, { -4, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (view::barLength (g, c.k), c.length) << c.k;
}

// One fixed tempo through the 1 against the grid: a perfectly steady track shows 0 ms
// EARLY; a drift of -0.4 ms rounds to 0 ms and shows LATE.
TEST_F (English, DriftText)
{
    const auto g = steady (120.0, 16, 1.0);
    EXPECT_EQ (view::driftMilliseconds (g, 7.0, 1.0, 0.5), 0.0);
    EXPECT_EQ (view::driftText (0.0), "ORIGINAL  //  ONE FIXED BPM (RED BARS) IS 0 MS EARLY HERE");
    EXPECT_EQ (view::driftText (-0.4), "ORIGINAL  //  ONE FIXED BPM (RED BARS) IS 0 MS LATE HERE");
    EXPECT_EQ (view::driftText (12.5), "ORIGINAL  //  ONE FIXED BPM (RED BARS) IS 13 MS EARLY HERE");

    // The grid runs slower than its fixed tempo: beat 8 comes 40 ms after the fixed grid.
    auto late = g;
    late.beats[8] += 0.04;
    EXPECT_NEAR (view::driftMilliseconds (late, 8.0, 1.0, 0.5), 40.0, 1e-9);
    EXPECT_NEAR (view::driftMilliseconds (late, 7.5, 1.0, 0.5), 20.0, 1e-9);
}

TEST_F (English, WarpedText)
{
    EXPECT_EQ (view::warpedText (true, tc::MarkerSpacing::everyBar), "WARPED  //  EVERY BEAT ON LIVE'S GRID");
    EXPECT_EQ (view::warpedText (false, tc::MarkerSpacing::everyBar), "WARPED  //  A ZOVO MARKER ON EVERY BAR");
    EXPECT_EQ (view::warpedText (false, tc::MarkerSpacing::every8Bars), "WARPED  //  A ZOVO MARKER EVERY 8 BARS");
}

// The local tempo spans the beats from two before to three after the playhead, kept inside
// the grid; with fewer than 2 beats it is the grid's tempo.
TEST_F (English, LocalTempoAndPlayheadText)
{
    auto g = steady (120.0, 12, 0.0, 4);
    g.beats[6] = 3.1; // one late beat inside the span of beats 4..9 changes nothing
    EXPECT_NEAR (view::localTempo (g, 3.2), 120.0, 1e-9);
    g.beats[9] = 4.6; // the span 4..9 now lasts 2.6 s
    EXPECT_NEAR (view::localTempo (g, 3.2), 5 * 60.0 / 2.6, 1e-9);
    EXPECT_NEAR (view::localTempo (g, -50.0), 3 * 60.0 / 1.5, 1e-9); // beats 0..3 at the start
    EXPECT_NEAR (view::localTempo (steady (90.0, 1, 0.0), 1.0), 90.0, 1e-9);

    const auto s = steady (120.0, 24, 1.0, 2);
    EXPECT_EQ (view::playheadText (s, 2.0), "BAR 1   BEAT 1   //   120.00 BPM");  // the 1
    EXPECT_EQ (view::playheadText (s, 5.2), "BAR 2   BEAT 3   //   120.00 BPM");
    EXPECT_EQ (view::playheadText (s, 1.6), "BAR 0   BEAT 4   //   120.00 BPM");  // before the 1
    EXPECT_EQ (view::playheadText (s, -1.0), "BAR -1   BEAT 3   //   120.00 BPM");
    // A seek onto a beat that lands samples short of it reads that beat; a millisecond is
    // still the beat before.
    EXPECT_EQ (view::playheadText (s, 5.5 - 3.0 / 48000.0), "BAR 2   BEAT 4   //   120.00 BPM");
    EXPECT_EQ (view::playheadText (s, 5.5 - 0.001), "BAR 2   BEAT 3   //   120.00 BPM");
}

// The red bars fade out with the morph: 0.97 still draws at alpha 7.
TEST (ViewRules, RedBarAlpha)
{
    const struct
    {
        double blend;
        int alpha;
    } cases[] = { { 0.0, 217 }, { 0.5, 108 }, { 0.97, 7 }, { 1.0, 0 }, { 1.5, 0 }, { -1.0, 255 } };
    for (const auto& c : cases)
        EXPECT_EQ ((int) view::redBarAlpha (c.blend), c.alpha) << c.blend;
}

// Red bars stand every bar of the fixed tempo, or at the bar starts the set 1s make.
TEST (ViewRules, RedBarBeats)
{
    auto g = steady (120.0, 40, 0.0);
    EXPECT_EQ (view::redBarBeats (g, 2.5, 13.2), (std::vector<long long> { 0, 4, 8, 12 }));
    EXPECT_EQ (view::redBarBeats (g, -6.0, 1.0), (std::vector<long long> { -8, -4, 0 }));
    g.setOnes = { 6 }; // bars 0-3 and 4-5, then from 6
    EXPECT_EQ (view::redBarBeats (g, 0.5, 10.5), (std::vector<long long> { -4, 0, 4, 6, 10 }));
}

// A bar tag that would run under a visible THE 1 button gets no handle and no tag: within
// 18 px right of EARLIER's right edge or 42 px left of LATER's left edge, wherever they stand.
TEST (ViewRules, TagUnderButton)
{
    using Span = juce::Range<float>;
    EXPECT_TRUE (view::tagUnderButton (99.9f, Span (26.0f, 82.0f), std::nullopt));
    EXPECT_FALSE (view::tagUnderButton (100.0f, Span (26.0f, 82.0f), std::nullopt));
    EXPECT_FALSE (view::tagUnderButton (99.9f, std::nullopt, std::nullopt));
    EXPECT_TRUE (view::tagUnderButton (858.1f, std::nullopt, Span (900.0f, 956.0f)));
    EXPECT_FALSE (view::tagUnderButton (858.0f, std::nullopt, Span (900.0f, 956.0f)));
    EXPECT_TRUE (view::tagUnderButton (130.0f, Span (102.0f, 158.0f), std::nullopt)); // a key elsewhere
    EXPECT_FALSE (view::tagUnderButton (60.0f, Span (102.0f, 158.0f), std::nullopt));
}

// THE 1 keys stand at the strip's ends, and the one the tag of the 1 would run under steps
// down out of the strip: the handle of bar 1 always shows, and no other tag hides.
TEST (ViewRules, OneKeysMakeWayForBarOne)
{
    const struct
    {
        std::optional<float> one;
        int earlierY, laterY;
    } cases[] = {
        { std::nullopt, 20, 20 }, { 400.0f, 20, 20 }, { 100.0f, 20, 20 }, { 856.0f, 20, 20 }, // clear of both
        { 60.0f, 52, 20 },        { 22.0f, 52, 20 },  { 99.5f, 52, 20 },                       // under EARLIER
        { 900.0f, 20, 52 },       { 856.5f, 20, 52 },                                          // under LATER
    };
    for (const auto& c : cases)
    {
        const auto keys = view::oneKeys (980, 48.0f, c.one);
        EXPECT_EQ (keys.earlier, juce::Rectangle<int> (26, c.earlierY, 56, 28)) << (c.one ? *c.one : -1.0f);
        EXPECT_EQ (keys.later, juce::Rectangle<int> (898, c.laterY, 56, 28)) << (c.one ? *c.one : -1.0f);
    }
}

// Check spans are at least 2 px wide and cut at the plot's ends.
TEST (ViewRules, CheckSpan)
{
    EXPECT_EQ (view::checkSpan (100.0f, 100.5f, 22.0f, 800.0f, 2.0f), std::make_pair (100.0f, 102.0f));
    EXPECT_EQ (view::checkSpan (-50.0f, 900.0f, 22.0f, 800.0f, 2.0f), std::make_pair (22.0f, 800.0f));
}

// The bands from the top: a view 88 px high or less has no waveform; at 36 px or less
// the strip is gone too.
TEST (ViewRules, Rows)
{
    const auto tall = view::rowsFor (300.0f);
    EXPECT_EQ (tall.stripBottom, 48.0f);
    EXPECT_EQ (tall.waveTop, 52.0f);
    EXPECT_EQ (tall.waveHeight, 212.0f);
    EXPECT_EQ (view::rowsFor (88.0f).waveHeight, 0.0f);
    EXPECT_GT (view::rowsFor (89.0f).waveHeight, 0.0f);
    EXPECT_EQ (view::rowsFor (36.0f).strip, 0.0f);
}

} // namespace
