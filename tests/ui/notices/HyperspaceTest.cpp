#include "ui/notices/Hyperspace.h"

#include <gtest/gtest.h>

namespace
{

// The same sky every start; stars speed up with the progress and start again near the
// centre once past 1.25.
TEST (Hyperspace, StarsMoveOutwardsFasterWithProgress)
{
    tc::Hyperspace a, b;
    ASSERT_EQ (a.stars.size(), 260u);
    for (size_t i = 0; i < a.stars.size(); ++i)
        EXPECT_EQ (a.stars[i].angle, b.stars[i].angle);

    a.stars = { { 0.0f, 0.5f, 1.0f, 0.3f }, { 1.0f, 1.3f / 1.0282f, 1.0f, 0.6f }, { 2.0f, 0.5f, 1.6f, 0.1f } };
    a.progress = 0.5;
    a.timerCallback();
    EXPECT_NEAR (a.stars[0].depth, 0.53120f, 1e-5f);
    EXPECT_NEAR (a.stars[1].depth, 0.05f * 0.6f + 0.02f, 1e-6f); // passed 1.25: back near the centre
    EXPECT_NEAR (a.time, 1.0f / 60.0f, 1e-7f);

    b.stars = { { 0.0f, 0.5f, 1.0f, 0.3f } };
    b.progress = 0.0;
    b.timerCallback();
    EXPECT_LT (b.stars[0].depth, 0.53120f - 0.01f);
}

} // namespace
