/*
 * Computes the morph's blend and the view's jumps from the times passed in, keeping no state.
 */
#include "ui/main/ViewMotion.h"

#include <algorithm>

namespace tc
{

double morphBlend (double nowMs, double startMs, double from, double to)
{
    const double x = std::clamp ((nowMs - startMs) / morphMilliseconds, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x) * (to - from) + from;
}

std::optional<std::pair<double, double>> followPlayhead (double d, double start, double end)
{
    const double span = end - start;
    // In a view of 0 to 20, a playhead at 19.5 gives 17.5 to 37.5: the span stays 20.
    if (d > end - 0.05 * span || d < start)
        return std::pair { d - 0.1 * span, d + 0.9 * span };
    return std::nullopt;
}

} // namespace tc
