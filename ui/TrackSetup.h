#pragma once

#include "analysis/Analysis.h"
#include "ui/StatusLine.h"

#include <optional>
#include <utility>

/* What the hand-over derives from a fresh analysis before it installs it: the player's
   click levels and grid copy, the first view, and the status line. Pure. */
namespace tc
{

/** Seconds of the analysed file: length / rate, 0 when the rate is not above 0. */
double durationOf (const Analysis& analysis);

struct ClickLevels
{
    float clickGain = 1.4125375f; // linear, +3 dB to +6 dB
    float duck = 0.0f;            // dB the music is lowered under the clicks
};

/** The clicks ride 3 dB above unity on quiet tracks (-16 dB or less) and 6 dB on loud
    ones (-10 dB or more), ducking the music by up to 3 dB; a loudness that is not finite
    counts as quiet. */
ClickLevels clickLevels (float loudness);

/** The grid the player clicks and the view draws: the analysis's own, except that speech
    gets a steady 124 BPM grid from the start of the track to its end whose 1 falls on
    the first word. */
Grid playerGrid (const Grid& grid, double duration);

/** The first visible range in track seconds, from one bar before the 1 to seven bars
    after it; nullopt for a grid with fewer than 2 beats or no tempo. */
std::optional<std::pair<double, double>> firstView (const Grid& grid);

/** The status line for an installed grid, in the current language. */
StatusLine analysisStatus (const Grid& grid);

} // namespace tc
