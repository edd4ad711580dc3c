#pragma once

#include "analysis/Analysis.h"
#include "ui/common/StatusLine.h"

#include <optional>
#include <utility>

/* What the hand-over derives from a fresh analysis besides the player's share: the
   track's length, the first view and the status line. Pure. */
namespace tc
{

/** Seconds of the analysed file: length / rate, 0 when the rate is not above 0. */
double durationOf (const Analysis& analysis);

/** The first visible range in track seconds, from one bar before the 1 to seven bars
    after it; nullopt for a grid with fewer than 2 beats or no tempo. */
std::optional<std::pair<double, double>> firstView (const Grid& grid);

/** The status line for an installed grid, in the current language. */
StatusLine analysisStatus (const Grid& grid);

} // namespace tc
