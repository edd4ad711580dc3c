#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tc::detail
{

constexpr int melBands = 128;
constexpr int melBins = 513;
constexpr int hopSamples = 441;          // 20 ms at 22050 Hz
constexpr double modelRate = 22050.0;

/** The compiled-in filter bank, 513 bins x 128 bands, copied once per process. */
const std::vector<float>& melBank();

/** Frames of a signal of n samples at 22050 Hz: floor(n / 441) + 1. */
inline int64_t frameCount (int64_t n) { return n / hopSamples + 1; }

/** Index of a signal of n samples after reflecting i about both ends until it lies inside. */
int64_t reflectIndex (int64_t i, int64_t n);

/** Log-magnitude mel spectrogram of a 22050 Hz signal: frameCount(n) rows of 128 floats,
    row-major; frame k is centred on sample 441 k. Empty for an empty signal. Throws
    std::bad_alloc only. shouldStop, when given, is asked every 1024 frames (a few
    milliseconds); once it says stop the result is empty. */
std::vector<float> logMelSpectrogram (const std::vector<float>& x, const std::function<bool()>& shouldStop = {});

} // namespace tc::detail
