#pragma once

#include "ui/warp/ZovoMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc
{

struct Grid;
struct WaveBands;

/** The warp view: a stretch of the track on a display-time axis that morphs between the
    track's own timing (ORIGINAL) and one fixed tempo (WARPED). It draws the waveform, the
    spots to check and the playhead over its screen; it never edits the grid it shows.

    It keeps pointers to the grid (the player's copy) and the bands; their owner keeps them
    alive while the view shows them and hands new ones through setData. The main window's
    timer sets mapping.blend (the morph) and playhead directly. Message thread. */
class ZovoView : public juce::Component
{
public:
    ZovoView();
    ~ZovoView() override;

    /** Shows a grid (or none), its bands and the track's length in seconds. keepView keeps
        the same audio on screen when the 1 moved under a warped display; without it the
        caller sets the range next. */
    void setData (const Grid* grid, const WaveBands* bands, double duration, bool keepView);

    /** The visible range in display seconds: at least 1 s and at most the track plus 8 s
        wide, scrolled at most 4 s past either end. */
    void setVisibleDisplayRange (double start, double end);

    /** The whole track with half a second to spare at each end. */
    void showWhole();

    void paint (juce::Graphics&) override;

    // The x of a display time and the display time of an x, at the current range and width.
    float xOf (double display) const;
    double displayAt (float x) const;

    ZovoMapping mapping;
    const WaveBands* bands = nullptr;
    double oneTime = 0.0;        // beats[one], the index clamped into the beat list
    double secondsPerBeat = 0.5; // 60 / max (tempo, 1)
    double visibleStart = 0.0, visibleEnd = 30.0;
    double playhead = 0.0;       // track seconds
    double lastOneTime = 0.0;    // the 1's time and index at the previous setData
    int lastOne = 0;

    static constexpr float plotLeft = 22.0f;

private:
    float plotWidth() const;

    JUCE_DECLARE_NON_COPYABLE (ZovoView)
};

} // namespace tc
