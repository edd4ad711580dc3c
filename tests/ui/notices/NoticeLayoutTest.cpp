#include "ui/notices/UpdateNotice.h"
#include "ui/notices/VocalNotice.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

TEST (NoticeLayout, Banner)
{
    // 40 px high: the content area is 34 px, so the skip square is 34 wide.
    const auto full = tc::UpdateNotice::layout (700, 40, true);
    EXPECT_EQ (full.skip, R (662, 3, 34, 34));
    EXPECT_EQ (full.download, R (548, 3, 110, 34));
    EXPECT_EQ (full.whatsNew, R (424, 3, 120, 34));
    EXPECT_EQ (full.text, juce::Rectangle<float> (24, 2, 392, 36));

    // No page, no WHAT'S NEW: the text runs up to 8 px before DOWNLOAD.
    const auto bare = tc::UpdateNotice::layout (700, 40, false);
    EXPECT_EQ (bare.download, full.download);
    EXPECT_TRUE (bare.whatsNew.isEmpty());
    EXPECT_EQ (bare.text.getRight(), (float) bare.download.getX() - 8);

    // Squeezed: DOWNLOAD takes what is left and the text gets nothing, never a negative width.
    const auto narrow = tc::UpdateNotice::layout (100, 40, true);
    EXPECT_EQ (narrow.skip, R (62, 3, 34, 34));
    EXPECT_EQ (narrow.download, R (4, 3, 54, 34));
    EXPECT_EQ (narrow.whatsNew.getWidth(), 0);
    EXPECT_EQ (narrow.text.getWidth(), 0.0f);

    // Taller than wide: the skip button is as wide as the area.
    EXPECT_EQ (tc::UpdateNotice::layout (20, 60, false).skip, R (4, 3, 12, 54));
}

TEST (NoticeLayout, VocalCard)
{
    EXPECT_EQ (tc::VocalNotice::rogerBounds (600, 120), R (449, 40, 128, 40));
    const auto rows = tc::VocalNotice::textRows (600, 120, 128);
    EXPECT_EQ (rows.callSign, R (51, 19, 382, 14));
    EXPECT_EQ (rows.title, R (51, 33, 382, 26));
    EXPECT_EQ (rows.paragraph, R (51, 59, 382, 42));

    // From 174 px on, ROGER THAT keeps 23 px to the right edge.
    for (const int w : { 174, 300, 1000 })
        EXPECT_EQ (tc::VocalNotice::rogerBounds (w, 120).getRight(), w - 23) << w;
    // (19 - 40) / 2 truncates toward zero to -10.
    EXPECT_EQ (tc::VocalNotice::rogerBounds (300, 33).getY(), -3);
    // Too small for any text: empty boxes, never negative ones.
    const auto tiny = tc::VocalNotice::textRows (100, 20, 128);
    EXPECT_EQ (tiny.paragraph.getWidth(), 0);
    EXPECT_EQ (tiny.paragraph.getHeight(), 0);
}
} // namespace
