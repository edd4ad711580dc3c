/*
 * Picks the display that holds most of the main window and derives from its user area how tall a
 * batch panel may be.
 */
#include "ui/main/BatchFit.h"

namespace tc
{

std::optional<int> batchAvailableHeight (juce::Rectangle<int> mainOnScreen, const std::vector<ScreenArea>& displays)
{
    const ScreenArea* best = nullptr;
    // Below every possible area, so a display without overlap (area 0) still counts and best stays
    // null only for an empty list.
    long long bestOverlap = -1;
    for (const auto& d : displays)
    {
        const auto overlap = d.total.getIntersection (mainOnScreen);
        const long long area = (long long) overlap.getWidth() * overlap.getHeight();
        if (area >= bestOverlap)
        {
            bestOverlap = area;
            best = &d;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return best->user.getHeight() - 64;
}

} // namespace tc
