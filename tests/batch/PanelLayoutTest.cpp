/*
 * Pins the batch panel's geometry to exact pixels. The layout is computed by plain functions of
 * the row count and a few flags, so it can be checked without opening a window. Controls, painted
 * areas and list rows come from separate functions and have to line up with each other.
 */
#include "batch/PanelLayout.h"

#include <gtest/gtest.h>

using namespace tc::batch;
using R = juce::Rectangle<int>;

TEST (PanelLayout, SizesAndControls)
{
    // Each row adds 26 px: six rows fewer take 156 off 676, which gives 520.
    EXPECT_EQ (panelHeight (10, false), 676);
    EXPECT_EQ (panelHeight (4, false), 520);
    EXPECT_EQ (panelHeight (10, true), 716);
    EXPECT_EQ (cardWidth, 348);
    // A card has 14 px of padding on each side: 348 - 28 = 320. The big buttons fill that width,
    // so the left one starts at 24 + 14 = 38.
    EXPECT_EQ (cardInnerWidth, 320);

    const auto plain = controlBounds (10, false);
    EXPECT_EQ (plain.list, R (24, 80, 712, 260));
    EXPECT_EQ (plain.setTempoBox, R (138, 446, 76, 32));
    EXPECT_EQ (plain.saveSetButton, R (38, 572, 320, 36));
    EXPECT_EQ (plain.allAtButton, R (602, 486, 86, 32));
    EXPECT_EQ (plain.exportAllButton, R (402, 572, 320, 36));
    EXPECT_EQ (plain.stopGoButton, R (616, 634, 120, 32));

    // The WALTZES rows move the big buttons and STOP / GO ON down by 40, nothing above them.
    const auto rows = controlBounds (10, true);
    EXPECT_EQ (rows.setThreeFour, plain.setThreeFour);
    EXPECT_EQ (rows.saveSetButton, plain.saveSetButton.translated (0, 40));
    EXPECT_EQ (rows.exportAllButton, plain.exportAllButton.translated (0, 40));
    EXPECT_EQ (rows.stopGoButton, plain.stopGoButton.translated (0, 40));
    // With the button shown, the status text ends at 604, 12 px before STOP / GO ON at 616.
    // Without it the text takes the full 712.
    EXPECT_EQ (statusArea (10, true, true), R (24, 672, 580, 36));
    EXPECT_EQ (statusArea (10, false, false), R (24, 632, 712, 36));

    const auto p = paintAreas (10, true);
    EXPECT_EQ (p.card[1], R (388, 386, 348, 276));
    EXPECT_EQ (p.labels[1][3], R (402, 566, 76, 32));
    EXPECT_EQ (p.meterNote[0], R (262, 560, 96, 44));
    EXPECT_EQ (p.allAtNote, R (610, 520, 112, 44));
    EXPECT_EQ (p.setBpmLabel, R (222, 446, 40, 32));
}

TEST (PanelLayout, RowColumnsSitUnderTheirTitles)
{
    // Rows are laid out in the list's own coordinates. The list starts 24 px into the panel, hence
    // the + 24 when comparing with the titles.
    const int w = panelWidth - 48;
    const auto p = paintAreas (10, false);
    const auto row = rowAreas (w, 26, false, false);
    EXPECT_EQ (row.name.getX() + 24, p.trackTitle.getX());
    EXPECT_EQ (row.tempo.getX() + 24, p.tempoTitle.getX());
    EXPECT_EQ (row.one.getX() + 24, p.oneTitle.getX());
    EXPECT_EQ (row.check.getX() + 24, p.checkTitle.getX());

    EXPECT_EQ (row.name.getWidth(), w - 354);
    EXPECT_EQ (rowAreas (w, 26, false, true).name.getWidth(), w - 394); // the 3/4 badge takes 40 px
    EXPECT_EQ (rowAreas (w, 26, false, true).badge, R (w - 382, 5, 34, 16));
    const auto unread = rowAreas (w, 26, true, false);
    EXPECT_EQ (unread.name.getWidth(), w / 2 - 20);
    EXPECT_EQ (unread.check, R (w / 2, 0, w / 2 - 8, 26));
    EXPECT_TRUE (unread.tempo.isEmpty());
}

TEST (PanelLayout, BarFillStaysOnItsTrack)
{
    // The full track is 712 px, so half is 356. Values outside 0 to 1 are held at the ends, and
    // NaN, which a plain clamp can let through, must give an empty bar.
    EXPECT_FLOAT_EQ (barFill (0.5f).getWidth(), 356.0f);
    EXPECT_FLOAT_EQ (barFill (1.7f).getWidth(), 712.0f);
    EXPECT_FLOAT_EQ (barFill (-0.2f).getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (barFill (std::nanf ("")).getWidth(), 0.0f);
}
