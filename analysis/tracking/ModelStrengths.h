#pragma once

#include <vector>

/* How strongly the model hears something at a time: logistic strengths read off its logits
   (50 frames per second). Pure; any thread. */
namespace tc::detail
{

/** The logistic 1 / (1 + e^-x). */
double logistic (double x) noexcept;

/** The logistic of every logit. */
std::vector<double> logistic (const std::vector<float>& logits);

/** The logistic of the logit curve read at the fractional frame 50 t by linear
    interpolation, held at the ends; the logistic of 0 without frames. */
double peakStrength (double t, const std::vector<float>& logits);

/** peakStrength of every peak. */
std::vector<double> peakStrengths (const std::vector<double>& peaks, const std::vector<float>& logits);

/** downbeatStrength of every beat. */
std::vector<double> downbeatStrengths (const std::vector<double>& beats, const std::vector<float>& downbeatLogits);

/** Index of the peak nearest to t (the earlier on a tie), -1 without peaks. */
int nearestPeak (const std::vector<double>& peaks, double t);

} // namespace tc::detail
