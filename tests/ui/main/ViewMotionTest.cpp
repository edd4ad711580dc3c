#include "ui/main/ViewMotion.h"

#include <gtest/gtest.h>

namespace
{

// The clock is a parameter: a morph scheduled 250 ms ahead holds until then, moves along a
// smoothstep and lands exactly on its target 1400 ms after it starts.
TEST (ViewMotion, MorphWithAGivenClock)
{
    const double start = 10000.0 + 250.0;
    struct Case
    {
        double now, blend;
    };
    const Case cases[] = {
        { 10000.0, 0.0 }, { start, 0.0 }, { start + 350.0, 0.15625 }, { start + 700.0, 0.5 },
        { start + 1400.0, 1.0 }, { start + 5000.0, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (tc::morphBlend (c.now, start, 0.0, 1.0), c.blend) << c.now;
    // Back to ORIGINAL from part-way: starts where the blend is.
    EXPECT_DOUBLE_EQ (tc::morphBlend (0.0, 0.0, 0.4, 0.0), 0.4);
    EXPECT_DOUBLE_EQ (tc::morphBlend (700.0, 0.0, 0.4, 0.0), 0.2);
}

TEST (ViewMotion, FollowJumpsPastNinetyFivePercentOrWhenLeftBehind)
{
    EXPECT_FALSE (tc::followPlayhead (5.0, 0.0, 10.0).has_value());
    EXPECT_FALSE (tc::followPlayhead (9.5, 0.0, 10.0).has_value());
    const auto ahead = tc::followPlayhead (9.6, 0.0, 10.0);
    ASSERT_TRUE (ahead.has_value());
    EXPECT_DOUBLE_EQ (ahead->first, 8.6);
    EXPECT_DOUBLE_EQ (ahead->second, 18.6);
    const auto behind = tc::followPlayhead (2.0, 5.0, 15.0);
    ASSERT_TRUE (behind.has_value());
    EXPECT_DOUBLE_EQ (behind->first, 1.0);
}

} // namespace
