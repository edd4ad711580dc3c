#pragma once

#include <functional>
#include <vector>

namespace tc
{

/** Windowed-sinc resampling of a mono block (Kaiser window, 512 interpolated phases).
    Returns floor((count - 1) * toRate / fromRate) + 1 samples; an empty vector for
    count <= 0, and a copy when the rates are equal. Samples outside the block count as
    zero, so the ends fall off. Pure; safe on any thread. Throws std::bad_alloc only. */
std::vector<float> resample (const float* samples, int count, double fromRate, double toRate);

/** resample, asking shouldStop every 65536 output samples (a few milliseconds); once it
    says stop the result is empty. For long tracks on a thread that may be stopped. */
std::vector<float> resampleWithStop (const float* samples, int count, double fromRate, double toRate,
                                     const std::function<bool()>& shouldStop);

} // namespace tc
