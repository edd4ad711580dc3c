#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

namespace tc
{

/** The beat grid of an ordinary piece of music: beats, meter, the 1, tempo, the
    machine-timed flags, the stretches to check and the explanation notes. Always kind
    fullTrack; with fewer than 8 beats the grid is empty and not steady. mono is the whole
    track at sampleRate; frames are the model's logits. Pure; any thread. */
Grid trackFull (const std::vector<float>& mono, double sampleRate, const Frames& frames);

} // namespace tc
