#pragma once

#include <optional>
#include <utility>

/* How the main window's timer moves the warp view: the ORIGINAL/WARPED morph and the
   view following the playhead. Pure. */
namespace tc
{

/** The morph's length in milliseconds. */
constexpr double morphMilliseconds = 1400.0;

/** The blend at `nowMs` of a morph from `from` to `to` that starts at `startMs` (both on
    one clock): `from` until the start, then a smoothstep that reaches `to` exactly
    morphMilliseconds later and stays there. */
double morphBlend (double nowMs, double startMs, double from, double to);

/** While playing: the range the view jumps to when the playhead, at display time d, has
    passed 95 % of the visible range [start, end] or lies left of it (the playhead then
    sits 10 % from the left edge); nullopt while it is in view. */
std::optional<std::pair<double, double>> followPlayhead (double d, double start, double end);

} // namespace tc
