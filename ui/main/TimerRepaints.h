#pragma once

#include "services/LivelinkPlacement.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>

/* What the main window's 30 Hz timer repaints: only what changed since the tick before,
   and of the empty screen only its pulsing core. Pure. */
namespace tc
{

/** What the parts the timer keeps current show at one tick. */
struct TickShown
{
    bool track = false, playing = false;
    juce::String time;                 // ZOVO DRIVE's play position as shown
    double overviewPlayhead = 0.0, visibleStart = 0.0, visibleEnd = 0.0;
    int liveState = 0;
    livelink::Placement placement;
};

struct TickRepaints
{
    bool zovoDrive = false, overview = false, launch = false;
    bool operator== (const TickRepaints&) const = default;
};

/** What a tick showing `now` repaints after one showing `before`: ZOVO DRIVE while playing
    (its rings move) or when the shown time changed; the overview when its playhead or the
    view's range moved; LAUNCH when its lamp or the placement line changed. A change of
    track repaints all three. */
TickRepaints tickRepaints (const TickShown& before, const TickShown& now);

/** The square PLAY's rings take while playing, around the key's bounds. */
juce::Rectangle<float> playingRings (juce::Rectangle<int> playKey);

/** The empty screen's core: its centre and the radius its pulse swings 5 px either side of.
    A short screen (the smallest window's is 218 px) gets a smaller core, moved up, so its
    two lines stay on it. */
struct EmptyCore
{
    juce::Point<float> centre;
    float base = 0.0f;
};
EmptyCore emptyCore (juce::Rectangle<float> screen);

/** What the pulse repaints of the empty screen, over its whole swing: the square of the
    rings, and the band of the two lines under them, textWidth wide (centred, glow
    included), both within the screen. */
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> coreRepaint (juce::Rectangle<float> screen, float textWidth);

} // namespace tc
