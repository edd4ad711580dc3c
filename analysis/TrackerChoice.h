#pragma once

#include "analysis/tracking/Grid.h"

#include <string>
#include <vector>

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

    /** The vocal path once the vocal tracker has spoken: its grid when clean and steady
        with more than one beat; else the peak follower's grid over frames when that is
        steady (headed by the vocal reading); else the vocal grid. *headline becomes the
        choice's headline. */
    Grid afterVocal (Grid vocal, const Frames& frames, std::string* headline);
} // namespace detail

} // namespace tc
