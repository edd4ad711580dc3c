#pragma once

#include "services/LivelinkPlacement.h"

#include <juce_graphics/juce_graphics.h>

// LAUNCH's lamp row and the line under SEND TO ABLETON: whether Live listens and where a
// sent clip goes. The status line below them is StatusLine's.
namespace tc
{

/** Where the lamp row of a LAUNCH panel goes. Pure. */
struct LaunchLamp
{
    juce::Rectangle<float> halo;  // drawn only while Live listens
    juce::Rectangle<float> lamp;
    juce::Rectangle<int> caption; // LIVE ONLINE / OFFLINE, stopping short of the panel's title
};

/** The lamp row of the panel `launch` whose title is titleWidth wide in its font. */
LaunchLamp launchLamp (juce::Rectangle<float> launch, float titleWidth);

/** The lamp's caption for a live state (1 online; 0 not probed yet and -1 both offline). */
juce::String lampCaption (int liveState);

/** Where a sent clip goes, as the line under SEND TO ABLETON says it. */
juce::String placementLine (livelink::Placement placement);

/** Draws the lamp row into `launch` and the placement line under the send button. */
void drawLaunch (juce::Graphics& g, juce::Rectangle<float> launch, juce::Rectangle<int> sendButton, int liveState,
                 livelink::Placement placement);

} // namespace tc
