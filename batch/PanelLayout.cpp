/*
 * Computes the batch panel's rectangles from the number of list rows and whether the WALTZES rows
 * show. Everything below the list is offset by the list's height, and what lies under the cards'
 * fourth row also by the waltz shift. Painted parts take many positions from the control
 * rectangles, so the two functions must be given the same arguments.
 */
#include "batch/PanelLayout.h"

#include <algorithm>
#include <cmath>

namespace tc::batch
{
namespace
{
constexpr int W = panelWidth;
constexpr int half = cardWidth;
constexpr int bw = cardInnerWidth;
// Label column per card; controls start at card x + 14 + this width: 24 + 14 + 100 = 138 and 388 +
// 14 + 84 = 486.
constexpr int labelW[2] = { 100, 84 };

int listHeight (int listRows) noexcept { return rowHeight * listRows; }

// The WALTZES rows push everything below the cards' fourth row down by 40 px.
int rowsShift (bool waltzRowsShown) noexcept { return waltzRowsShown ? 40 : 0; }
} // namespace

// 416 is the STOP / GO ON button's bottom edge (374 + 32) plus a 10 px margin.
int panelBaseHeight (bool waltzRowsShown) noexcept { return 416 + rowsShift (waltzRowsShown); }

int panelHeight (int listRows, bool waltzRowsShown) noexcept
{
    return panelBaseHeight (waltzRowsShown) + listHeight (listRows);
}

ControlBounds controlBounds (int listRows, bool waltzRowsShown) noexcept
{
    const int R = listHeight (listRows), s = rowsShift (waltzRowsShown);
    ControlBounds b;
    b.list = { 24, 80, W - 48, R };
    b.setTempoBox = { 138, R + 186, 76, 32 };
    b.gapBox = { 138, R + 226, 150, 32 };
    b.markersBox = { 138, R + 266, 170, 32 };
    // The WALTZES buttons get bounds even when their rows are hidden. Without the 40 px shift they
    // overlap the big button (306 to 338 against 312 onwards), so show them only with
    // waltzRowsShown.
    b.setFourFour = { 138, R + 306, 56, 32 };
    b.setThreeFour = { 200, R + 306, 56, 32 };
    b.saveSetButton = { 38, R + 312 + s, bw, 36 };
    b.wavButton = { half + 138, R + 186, 80, 32 };
    b.aiffButton = { half + 224, R + 186, 80, 32 };
    b.ownTempoButton = { half + 138, R + 226, 110, 32 };
    b.allAtButton = { half + 254, R + 226, 86, 32 };
    b.allAtTempoBox = { half + 138, R + 266, 76, 32 };
    b.exportFourFour = { half + 138, R + 306, 56, 32 };
    b.exportThreeFour = { half + 200, R + 306, 56, 32 };
    b.exportAllButton = { half + 54, R + 312 + s, bw, 36 };
    b.stopGoButton = { W - 144, R + 374 + s, 120, 32 };
    return b;
}

PaintAreas paintAreas (int listRows, bool waltzRowsShown) noexcept
{
    const int R = listHeight (listRows), s = rowsShift (waltzRowsShown);
    const int inner = W - 48;
    const auto b = controlBounds (listRows, waltzRowsShown);

    PaintAreas p;
    p.header = { 24, 18, inner / 2, 18 };
    p.progressLine = { inner / 3 + 24, 18, inner - inner / 3, 18 };
    p.barTrack = { 24, 44, inner, 8 };
    p.trackTitle = { 34, 60, W - 402, 16 };
    p.tempoTitle = { W - 358, 60, 78, 16 };
    p.oneTitle = { W - 280, 60, 132, 16 };
    p.checkTitle = { W - 148, 60, 124, 16 };
    p.hint = { 24, R + 86, inner, 18 };
    p.separatorY = R + 112;

    const juce::Rectangle<int> threeFour[2] = { b.setThreeFour, b.exportThreeFour };
    for (int c = 0; c < 2; ++c)
    {
        // Two cards of 348 with a gap of 16 and margins of 24 fill the 760 px: the cards start at
        // 24 and 388.
        const int x0 = 24 + c * (half + 16);
        p.card[c] = { x0, R + 126, half, 236 + s };
        p.cardTitle[c] = { x0 + 14, R + 140, bw, 18 };
        p.cardNote[c] = { x0 + 14, R + 160, bw, 18 };
        for (int row = 0; row < 4; ++row)
            p.labels[c][row] = { x0 + 14, R + 186 + 40 * row, labelW[c] - 8, 32 };
        // Starts 6 px right of the 3/4 button: in card 0 at 24 + 100 + 138 = 262, where the button
        // ends at 256.
        const int left = x0 + labelW[c] + 138, right = x0 + 14 + bw;
        p.meterNote[c] = { left, threeFour[c].getY() - 6, std::max (0, right - left), threeFour[c].getHeight() + 12 };
    }

    p.setBpmLabel = { b.setTempoBox.getRight() + 8, b.setTempoBox.getY(), 40, b.setTempoBox.getHeight() };
    p.allAtBpmLabel = { b.allAtTempoBox.getRight() + 8, b.allAtTempoBox.getY(), 40, b.allAtTempoBox.getHeight() };
    p.allAtNote = { half + 262, b.allAtTempoBox.getY() - 6, bw - 208, b.allAtTempoBox.getHeight() + 12 };
    // 262 is also the right edge of the BPM label (222 + 40), so the warning starts where the
    // label stops.
    p.setTempoWarning = { 262, b.setTempoBox.getY(), bw - 224, b.setTempoBox.getHeight() };
    return p;
}

juce::Rectangle<int> statusArea (int listRows, bool waltzRowsShown, bool stopGoVisible) noexcept
{
    const auto b = controlBounds (listRows, waltzRowsShown);
    const int xEnd = stopGoVisible ? b.stopGoButton.getX() - 12 : W - 24;
    return { 24, listHeight (listRows) + 372 + rowsShift (waltzRowsShown), xEnd - 24, 36 };
}

juce::Rectangle<float> barFill (float fraction) noexcept
{
    // Infinities also count as 0. The finite test comes first because clamp would pass NaN on.
    const float f = std::isfinite (fraction) ? std::clamp (fraction, 0.0f, 1.0f) : 0.0f;
    return { 24.0f, 44.0f, (float) (W - 48) * f, 8.0f };
}

RowAreas rowAreas (int w, int h, bool notRead, bool badge) noexcept
{
    RowAreas r;
    // With w = 712 the name is 358 wide; a badge cuts it to 318, ending at 328, just before the
    // badge at 330.
    const int nameW = notRead ? w / 2 - 20 : badge ? w - 394 : w - 354;
    r.name = { 10, 0, nameW, h };
    if (notRead)
    {
        r.check = { w / 2, 0, w / 2 - 8, h };
        return r;
    }
    // Column offsets match the titles in paintAreas: 712 - 334 + 24 = 402 = W - 358. Move both
    // together.
    r.tempo = { w - 334, 0, 72, h };
    r.one = { w - 256, 0, 126, h };
    r.check = { w - 124, 0, 118, h };
    if (badge)
        r.badge = { w - 382, h / 2 - 8, 34, 16 };
    return r;
}

} // namespace tc::batch
