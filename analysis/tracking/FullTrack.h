#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

namespace tc::detail
{
class Attacks;
} // namespace tc::detail

namespace tc
{

/** The beat grid of an ordinary piece of music: beats, meter, the 1, tempo, the
    machine-timed flags, the stretches to check and the explanation notes. Always kind
    fullTrack; with fewer than 8 beats the grid is empty and not steady. attacks is the
    whole track's attack analysis; frames are the model's logits. Pure; any thread, with an
    attack analysis of its own. */
Grid trackFull (const detail::Attacks& attacks, const Frames& frames);

} // namespace tc
