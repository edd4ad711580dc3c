/*
 * Tests the small numeric helpers for beat tracking: medians, time-to-frame conversion, downbeat
 * strength, line fits, spread and quantiles. The cases pair ordinary values with empty or
 * degenerate input, for which the helpers must return a defined result.
 */
#include "analysis/tracking/TrackingMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tc::detail;

TEST (Median, OddEvenEmpty)
{
    EXPECT_EQ (median ({}), 0.0);
    EXPECT_EQ (median ({ 5.0 }), 5.0);
    EXPECT_EQ (median ({ 3.0, 1.0, 2.0 }), 2.0);
    // An even count averages the two middle values after ordering, here 2 and 3.
    EXPECT_EQ (median ({ 4.0, 1.0, 3.0, 2.0 }), 2.5);
}

TEST (TrackingMaths, FrameAtIsSignedAndClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double seconds;
        int frames;
        int expected;
    };
    // Frames come 50 to the second, so 0.029 s is 1.45 frames and gives 1. Values such as 1e300
    // and NaN have no int equivalent, so they must be dealt with before the conversion.
    const Case cases[] = {
        { 0.0, 100, 0 },    { 0.2, 100, 10 },    { 0.01, 100, 1 },   // 0.5 frames rounds away from zero
        { 0.029, 100, 1 },  { 0.031, 100, 2 },   { -0.5, 100, 0 },   // before the start: the first frame
        { -1e300, 100, 0 }, { 1e300, 100, 99 },  { 1.98, 100, 99 },  { 5.0, 100, 99 },
        { nan, 100, 0 },    { inf, 100, 99 },    { -inf, 100, 0 },   { 3.0, 1, 0 },
        { 0.0, 0, -1 },     { -2.0, 0, -1 },     { 1.0, -5, -1 },    // no frames: no frame at all
    };
    for (const auto& c : cases)
        EXPECT_EQ (frameAt (c.seconds, c.frames), c.expected) << c.seconds << " of " << c.frames;
}

TEST (TrackingMaths, DownbeatStrengthLooksTwoFramesEachWay)
{
    // A logit this low gives a logistic value of exactly 0, so a nonzero result can come only from
    // frame 10.
    std::vector<float> logits (20, -1000.0f);
    logits[10] = 0.0f; // logistic 0.5
    EXPECT_DOUBLE_EQ (downbeatStrength (0.2, logits), 0.5);
    EXPECT_DOUBLE_EQ (downbeatStrength (0.24, logits), 0.5);  // frame 12
    EXPECT_DOUBLE_EQ (downbeatStrength (0.26, logits), 0.0);  // frame 13: too far
    EXPECT_DOUBLE_EQ (downbeatStrength (-3.0, { 2.0f }), 1.0 / (1.0 + std::exp (-2.0)));
    EXPECT_DOUBLE_EQ (downbeatStrength (1.0, {}), 0.0);
}

TEST (TrackingMaths, FitsSpreadsAndQuantiles)
{
    const Line line = fitLine ({ 0, 1, 2, 3 }, { 1.0, 1.5, 2.0, 2.5 });
    EXPECT_NEAR (line.slope, 0.5, 1e-12);
    EXPECT_NEAR (line.offset, 1.0, 1e-12);
    EXPECT_NEAR (line.at (10), 6.0, 1e-12);

    // With all x equal no slope can be determined; it becomes 0 and the offset is the mean of y.
    const Line flat = fitLine ({ 2, 2, 2 }, { 1.0, 2.0, 3.0 });
    EXPECT_EQ (flat.slope, 0.0);
    EXPECT_NEAR (flat.offset, 2.0, 1e-12);
    EXPECT_EQ (fitLine ({}, {}).slope, 0.0);

    // Median 3, deviations 2 1 0 1 97 -> median 1.
    EXPECT_NEAR (robustSpread ({ 1, 2, 3, 4, 100 }), 1.4826, 1e-12);
    EXPECT_EQ (robustSpread ({}), 0.0);

    EXPECT_DOUBLE_EQ (quantile ({ 4, 1, 3, 2 }, 0.25), 1.75); // position 0.75 between 1 and 2
    EXPECT_DOUBLE_EQ (quantile ({ 4, 1, 3, 2 }, 0.75), 3.25);
    // The position is q times (count - 1), so 1.0 lands on index 3, the last value, with no
    // neighbour above to interpolate towards.
    EXPECT_DOUBLE_EQ (quantile ({ 4, 1, 3, 2 }, 1.0), 4.0);
    EXPECT_DOUBLE_EQ (quantile ({ 5 }, 0.75), 5.0);
    EXPECT_DOUBLE_EQ (quantile ({}, 0.5), 0.0);
}
