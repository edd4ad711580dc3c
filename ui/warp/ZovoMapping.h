#pragma once

namespace tc
{

struct Grid;

/** Track seconds to display seconds and back, morphing between the track's own time
    (blend 0, ORIGINAL) and one fixed tempo through the 1 (blend 1, WARPED). A plain value
    that points at a grid it does not own. Message thread; allocates nothing.

    The grid warps only when it is set, has at least 2 beats and a tempo above 0; otherwise
    the display is the track time. While `frozen`, beat k sits at frozenOneTime +
    k * frozenSecondsPerBeat whatever the grid's 1 and tempo are now (a marker drag). */
struct ZovoMapping
{
    const Grid* grid = nullptr;
    double blend = 0.0;
    double duration = 0.0;
    bool frozen = false;
    double frozenOneTime = 0.0;
    double frozenSecondsPerBeat = 0.5;

    /** Display seconds of a track time; any finite time, inside the track or not. */
    double toDisplay (double seconds) const;

    /** Track seconds of a display time, by 48 bisection steps over [-600, duration + 600];
        a display time outside that span comes back at its nearer end. Needs blend in [0, 1]. */
    double fromDisplay (double display) const;
};

} // namespace tc
