#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tc
{

class ZovoView;
struct WaveBands;

/** The strip under the warp view that shows the whole track in display time (the warped
    track in WARPED): its waveform with the played part shaded, the spots to check, the
    view's visible range and the playhead. A click or drag asks, through onJump, to centre
    the view on that display time. It reads the view's mapping, range and grid; it edits
    nothing. Message thread. */
class Overview : public juce::Component
{
public:
    Overview();
    ~Overview() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Centres the view on the display time under the mouse: x = 8 is the start of the
        track, the width less 8 its end. Nothing without a view or onJump, or on a strip
        16 px wide or narrower, where no x stands for a time. */
    void jump (const juce::MouseEvent&);

    std::function<void (double display)> onJump;
    const ZovoView* view = nullptr;   // set once by the owner
    const WaveBands* bands = nullptr; // set at each track hand-over
    double playhead = 0.0;            // track seconds, set by the owner's timer

    JUCE_DECLARE_NON_COPYABLE (Overview)
};

} // namespace tc
