#pragma once

#include "analysis/tracking/Grid.h"

#include <string>
#include <vector>

namespace tc::detail
{
class Attacks;
} // namespace tc::detail

namespace tc
{

/** Chooses a tracker by the share of energy below 120 Hz and returns its grid, with the
    headline note first: the full-track tracker for music with a low end; otherwise the
    vocal tracker (with the tempo in name), and the peak follower when the vocal grid is
    not a clean steady one. name is the file name without extension, or empty. Pure; any
    thread. */
Grid findGrid (const std::vector<float>& mono, double sampleRate, const Frames& frames, const std::string& name);

namespace detail
{
    /** The share of energy below 120 Hz (20 Hz to 16 kHz in all) in the median frame of
        8192 samples, counting only frames louder than the quietest 30 %; about 4000
        frames at most. 1 for under 8192 samples. */
    double lowEndShare (const std::vector<float>& mono, double sampleRate);

    /** True when a share of low end (a NaN included) takes the full-track tracker. */
    bool hasLowEnd (double share) noexcept;

    /** The tracker that made a grid. */
    enum class Route
    {
        fullTrack, // music with a low end: the full-track tracker
        vocal,     // no low end: the vocal tracker
        followed   // no low end and no drums: the peak follower, after the vocal tracker
    };

    /** The words the headline note starts with for a route. */
    const char* headline (Route route) noexcept;

    /** A grid and the tracker that made it. */
    struct RoutedGrid
    {
        Grid grid;
        Route route = Route::fullTrack;
    };

    /** The vocal path once the vocal tracker has spoken: its grid when clean and steady
        with more than one beat; else the peak follower's grid over frames when that is
        steady (headed by the vocal reading); else the vocal grid. No headline yet. */
    RoutedGrid afterVocal (Grid vocal, const Frames& frames);

    /** What findGrid does, on the track's attack analysis, with the route it took. */
    RoutedGrid chooseTracker (const Attacks& attacks, const Frames& frames, const std::string& name);
} // namespace detail

} // namespace tc
