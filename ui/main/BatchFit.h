#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tc
{

/** One display as the batch window's fit sees it. */
struct ScreenArea
{
    juce::Rectangle<int> total, user;
};

/** The height a new batch panel may take: the user area's height minus 64 on the display
    whose total area overlaps the main window most, the later display winning a tie (so the
    last one when none meets it). Without displays, nothing: the panel keeps its size. Pure. */
std::optional<int> batchAvailableHeight (juce::Rectangle<int> mainOnScreen, const std::vector<ScreenArea>& displays);

} // namespace tc
