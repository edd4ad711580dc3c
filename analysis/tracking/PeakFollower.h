#pragma once

#include "analysis/tracking/Grid.h"

namespace tc
{

/** Follows the model's beat peaks one by one, letting the interval drift smoothly from
    beat to beat: the grid of a song played without a click. Always kind fullTrack; only a
    grid with steady set is meant to be used. Fills beats, meter, the 1, tempo, steady,
    checks and notes; with fewer than 8 beats the beats are empty and steady is false.
    Reads nothing but the logits. Pure; any thread. */
Grid followPeaks (const Frames& frames);

} // namespace tc
