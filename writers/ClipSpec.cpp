/*
 * Converts seconds in a clip's audio to beats by straight lines between warp markers; the start
 * and end beats are that same conversion at 0 and at the duration.
 */
#include "writers/ClipSpec.h"

#include <algorithm>

namespace tc
{

double clipBeatAt (const ClipSpec& clip, double t)
{
    const auto& T = clip.markerTimes;
    const auto& B = clip.markerBeats;
    const size_t n = std::min (T.size(), B.size());
    if (n < 2)
        return n == 1 ? B[0] : 0.0;

    if (t <= T[0])
        return B[0] - (B[1] - B[0]) * (T[0] - t) / (T[1] - T[0]);
    if (t >= T[n - 1])
        return B[n - 1] + (B[n - 1] - B[n - 2]) * (t - T[n - 1]) / (T[n - 1] - T[n - 2]);

    // The checks above keep j within 1 to n - 1. Markers (1 s, 0) and (2 s, 2) put 1.5 s at beat
    // 1.
    const auto j = (size_t) (std::upper_bound (T.begin(), T.begin() + (std::ptrdiff_t) n, t) - T.begin());
    return B[j - 1] + (B[j] - B[j - 1]) * (t - T[j - 1]) / (T[j] - T[j - 1]);
}

double clipDuration (const ClipSpec& clip)
{
    return clip.sampleRate > 0.0 ? (double) clip.lengthInSamples / clip.sampleRate : 0.0;
}

double clipStartBeat (const ClipSpec& clip)
{
    return clipBeatAt (clip, 0.0);
}

double clipEndBeat (const ClipSpec& clip)
{
    return clipBeatAt (clip, clipDuration (clip));
}

} // namespace tc
