#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tc
{

/** Where everything of the main window goes at one size. Painted areas are floats; the
    children get whole pixels. Pure. */
struct WindowLayout
{
    // Painted areas.
    juce::Rectangle<float> header, screen, bay, flightData, zovoDrive, launch, musicLabel;

    // FLIGHT DATA's five readout rows: row k at rowsTop + k * rowHeight.
    float rowsTop = 0, rowHeight = 0;

    // Children: the header's keys, the screen and the strip under it.
    juce::Rectangle<int> settings, open, original, warped;
    juce::Rectangle<int> view, overview, zoomOut, zoomIn, fit, clear, batch;
    // What lies over the screen.
    juce::Rectangle<int> overlay, vocalNotice, updateNotice;
    // Keys at the ends of FLIGHT DATA's rows 0, 3 and 4.
    juce::Rectangle<int> meter, markers, next;
    // ZOVO DRIVE.
    juce::Rectangle<int> play, metronome, metronomeLevel, musicLevel;
    // LAUNCH.
    juce::Rectangle<int> send, saveLiveSet, exportAudio;
};

/** The layout of a window of width x height; batchOpen shortens the overview strip to
    make room for BATCH. Sizes below the window's minimum give empty areas, never
    negative ones. */
WindowLayout windowLayout (float width, float height, bool batchOpen);

struct Grid;

/** Which of FLIGHT DATA's keys show for the installed grid (null: no track): NEXT with a
    spot to check, the markers key for a song, the meter key for a song of 2 beats or more. */
struct RowKeys
{
    bool next = false, markers = false, meter = false;
};
RowKeys rowKeysShown (const Grid* grid);

/** The meter key's caption: "3/4" for a grid in 3, else (also without one) "4/4". */
const char* meterCaption (const Grid* grid);

/** The status line's box inside LAUNCH: 24 px in from both sides, at the bottom of the
    panel inset 16 px, at most 34 px high. */
juce::Rectangle<int> statusBox (juce::Rectangle<float> launch);

/** Whether a click at p opens the chooser: only on the empty screen (its left and top edges
    included, right and bottom not), while no track is installed and none is analysed. */
bool clickOpensChooser (juce::Point<float> p, juce::Rectangle<float> screen, bool trackInstalled, bool analysing);

/** The smallest rectangle holding both; the other one alone when one is empty. */
juce::Rectangle<int> bothOf (juce::Rectangle<int> a, juce::Rectangle<int> b);

} // namespace tc
