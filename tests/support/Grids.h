#pragma once

#include "analysis/tracking/Grid.h"

namespace tc::test
{

/** A grid of evenly spaced beats from `start`, the 1 at index `one`. */
inline Grid steadyGrid (double bpm, int count, double start = 0.0, int one = 0)
{
    Grid g;
    for (int k = 0; k < count; ++k)
        g.beats.push_back (start + k * 60.0 / bpm);
    g.tempo = bpm;
    g.one = one;
    return g;
}

} // namespace tc::test
