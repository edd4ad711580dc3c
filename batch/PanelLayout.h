#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tc::batch
{

/** The batch panel's geometry in pixels. The panel is always panelWidth wide and
    panelBaseHeight + rowHeight x listRows high; the WALTZES rows add 40 px. */
constexpr int panelWidth = 760;
constexpr int rowHeight = 26;

int panelBaseHeight (bool waltzRowsShown) noexcept;
int panelHeight (int listRows, bool waltzRowsShown) noexcept;

/** A card's width, and the width of its titles, notes and big buttons. */
constexpr int cardWidth = (panelWidth - 64) / 2;
constexpr int cardInnerWidth = (cardWidth > 28 ? cardWidth : 28) - 28;

/** The rectangles of the panel's child components (resized). */
struct ControlBounds
{
    juce::Rectangle<int> list, setTempoBox, gapBox, markersBox, setFourFour, setThreeFour, saveSetButton;
    juce::Rectangle<int> wavButton, aiffButton, ownTempoButton, allAtButton, allAtTempoBox, exportFourFour,
        exportThreeFour, exportAllButton, stopGoButton;
};

ControlBounds controlBounds (int listRows, bool waltzRowsShown) noexcept;

/** Where paint puts its parts. Card c is 0 for ONE LIVE SET, 1 for AUDIO FILES. */
struct PaintAreas
{
    juce::Rectangle<int> header, progressLine, barTrack;
    juce::Rectangle<int> trackTitle, tempoTitle, oneTitle, checkTitle;
    juce::Rectangle<int> hint;
    int separatorY = 0;
    juce::Rectangle<int> card[2], cardTitle[2], cardNote[2];
    juce::Rectangle<int> labels[2][4];
    juce::Rectangle<int> meterNote[2];          // only drawn while the card's WALTZES pair shows
    juce::Rectangle<int> setBpmLabel, allAtBpmLabel;
    juce::Rectangle<int> allAtNote, setTempoWarning;
};

PaintAreas paintAreas (int listRows, bool waltzRowsShown) noexcept;

/** The status line's area: it runs to 12 px before STOP / GO ON while that shows, else to
    the panel's right margin. */
juce::Rectangle<int> statusArea (int listRows, bool waltzRowsShown, bool stopGoVisible) noexcept;

/** The progress bar's filled part for a fraction, limited to 0..1 (NaN as 0). */
juce::Rectangle<float> barFill (float fraction) noexcept;

/** One list row of width w and height h: the name and the three columns, which sit under
    the column titles when the list is at x 24 and w is panelWidth - 48. */
struct RowAreas
{
    juce::Rectangle<int> name, tempo, one, check, badge;
};

RowAreas rowAreas (int w, int h, bool notRead, bool badge) noexcept;

} // namespace tc::batch
