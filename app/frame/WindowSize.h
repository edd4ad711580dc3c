#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tc
{

/** The main window's bounds on a display whose user area (without panels and docks) is
    `userArea`: 1180 x 780 where that fits with room to spare, never below the window's
    minimum of 980 x 640, centred on the area. The area's size is rounded first. */
juce::Rectangle<int> mainWindowBounds (juce::Rectangle<double> userArea);

} // namespace tc
