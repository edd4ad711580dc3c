/*
 * Fits the main window to the display's user area.
 */
#include "app/frame/WindowSize.h"

#include <algorithm>

namespace tc
{

juce::Rectangle<int> mainWindowBounds (juce::Rectangle<double> userArea)
{
    const int W = juce::roundToInt (userArea.getWidth()), H = juce::roundToInt (userArea.getHeight());
    const int width = std::min (1180, std::max (980, W - 40));
    // The 30 comes off after clamping, giving 640 to 780: an area 800 high yields 760 - 30 = 730.
    const int height = std::min (810, std::max (670, H - 40)) - 30;
    const auto centre = userArea.getCentre().roundToInt();
    return juce::Rectangle<int> (width, height).withCentre (centre);
}

} // namespace tc
