#pragma once

#include "analysis/tracking/Grid.h"
#include "space/OneButton.h"
#include "ui/warp/ZovoMapping.h"
#include "writers/ClipSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tc
{

struct WaveBands;

/** The warp view: a stretch of the track on a display-time axis that morphs between the
    track's own timing (ORIGINAL) and one fixed tempo (WARPED). It draws the waveform, the
    beat and bar lines with their marker handles, the spots to check, the red bars of one
    fixed tempo and the playhead; it zooms, pans, seeks, and lets the markers be dragged or
    opened for their menu. It never edits the grid it shows: it reports through the four
    callbacks, and its owner hands the result back through setData.

    It keeps pointers to the grid (the player's copy) and the bands; their owner keeps them
    alive while the view shows them. The main window's timer sets mapping.blend (the morph)
    and playhead directly. Message thread. */
class ZovoView : public juce::Component,
                 public juce::TooltipClient
{
public:
    /** What a marker callback reports: an update while the mouse moves, the release after
        a real drag, or Escape during it. */
    enum MovePhase
    {
        Dragging = 0,
        Dropped = 1,
        Cancelled = 2
    };

    ZovoView();
    ~ZovoView() override;

    /** Shows a grid (or none), its bands and the track's length in seconds. keepView keeps
        the same audio on screen when the 1 moved under a warped display, and a marker drag
        running; without it a drag in progress ends silently and the caller sets the range. */
    void setData (const Grid* grid, const WaveBands* bands, double duration, bool keepView);

    /** Whether the chosen marker spacing puts every beat on Live's grid (within 0.5 ms). */
    void updateLiveExact();

    /** The visible range in display seconds: at least 1 s and at most the track plus 8 s
        wide, scrolled at most 4 s past either end. */
    void setVisibleDisplayRange (double start, double end);

    /** The whole track with half a second to spare at each end. */
    void showWhole();

    /** Zooms about the playhead when it is in view, else about the middle; factor < 1 zooms
        in. A range narrower than 1 s is refused. */
    void zoomBy (double factor);

    /** Pixels from the 1 to the beat after it at the current zoom and morph; 0 without a
        grid of 2 beats. It stands for the beat spacing of the whole view. */
    double beatPixels() const;

    /** The beat index of the marker handle at a point, or -1: the nearest within
        min (beatPixels / 3, 9) px, the earlier on a tie. No handle while the display morphs
        (blend strictly between 0.02 and 0.98), on speech, without bands or without
        onMarkerMoved. */
    int handleAt (juce::Point<float> position) const;

    /** Escape: ends a marker press as cancelled (onMarkerMoved with the time at the press)
        and returns true; false when no press is in progress. */
    bool cancelPress();

    /** True while a marker is pressed or dragged. */
    bool pressInProgress() const noexcept { return dragIndex >= 0; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scale) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    // The x of a display time and the display time of an x, at the current range and width.
    float xOf (double display) const;
    double displayAt (float x) const;

    std::function<void (double seconds)> onSeek;
    std::function<void (int direction)> onShiftOne;
    std::function<void (int index, double seconds, MovePhase phase, bool freely)> onMarkerMoved;
    std::function<void (int index)> onMarkerMenu;

    ZovoMapping mapping;
    const WaveBands* bands = nullptr;
    MarkerSpacing markerSpacing = MarkerSpacing::everyBeat;
    bool liveExact = true;
    double oneTime = 0.0;        // beats[one], the index clamped into the beat list
    double secondsPerBeat = 0.5; // 60 / max (tempo, 1)
    double visibleStart = 0.0, visibleEnd = 30.0;
    double playhead = 0.0;       // track seconds

    static constexpr float plotLeft = 22.0f;

    // The state of one press and its drag.
    double panStartTime = 0.0;   // visibleStart at the press
    bool panning = false;
    space::OneButton earlierButton { "THE 1 EARLIER", true };
    space::OneButton laterButton { "THE 1 LATER", false };
    int hoverIndex = -1;
    int dragIndex = -1;
    bool dragMoved = false;      // moved more than 2 px
    bool dragCancelled = false;  // ended by Escape or by a new grid
    float pressX = 0.0f;
    double pressTime = 0.0;
    double analysedTime = 0.0;
    double dragTime = 0.0;
    Grid dragGrid;               // the grid at the press
    ZovoMapping dragMapping;     // the frozen mapping at the press, over dragGrid
    double lastOneTime = 0.0;    // the 1's time and index at the previous setData
    int lastOne = 0;

private:
    float plotWidth() const;
    void hover (juce::Point<float> position);
    bool zoomAbout (double anchor, double factor);
    void panBy (double delta);
    std::optional<juce::Range<float>> earlierSpan() const;
    std::optional<juce::Range<float>> laterSpan() const;
    /** THE 1 keys where oneKeys puts them for the 1 as now in view. */
    void placeOneKeys();

    void paintLayer (juce::Graphics&) const;
    std::vector<double> layerKey (float scale) const;
    void paintText (juce::Graphics&, float waveBottom) const;
    void paintBeats (juce::Graphics&, float stripBottom, float waveBottom) const;
    void paintRedBars (juce::Graphics&, float waveTop, float waveBottom) const;

    // Everything drawn but the text row and the playhead, kept while nothing it is drawn
    // from changes: while playing, only the playhead and the readout move.
    struct Layer
    {
        juce::Image image;
        std::vector<double> key;
        juce::String checkText;
        double handedOver = 0; // counts setData: new bands may reuse freed ones' address
    };
    Layer layer;

    JUCE_DECLARE_NON_COPYABLE (ZovoView)
};

} // namespace tc
