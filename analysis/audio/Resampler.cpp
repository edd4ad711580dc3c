/*
 * Builds a table of filter rows, one per fractional position, then makes each output sample by
 * weighting the input samples around its source time. Two neighbouring rows are blended, so the
 * main loop needs no sine or Bessel work. That loop also calls checkStop, whose exception drops
 * the partial output.
 */
#include "analysis/audio/Resampler.h"

#include "analysis/audio/StopCheck.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
constexpr int phases = 512;
constexpr double beta = 8.0;
constexpr double pi = 3.14159265358979323846;

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        const double f = (x / 2.0) / k;
        term *= f * f;
        sum += term;
        if (term < 1e-12 * sum)
            break;
    }
    return sum;
}
} // namespace

std::vector<float> resample (const float* samples, int count, double fromRate, double toRate)
{
    if (count <= 0 || samples == nullptr)
        return {};
    if (std::abs (fromRate - toRate) < 1e-9)
        return std::vector<float> (samples, samples + count);

    const double r = toRate / fromRate;
    // Downsampling lowers the cutoff to fit the output's band and widens the filter to match:
    // 48000 to 24000 gives s = 0.5, h = 32, 64 taps and c = 0.47.
    const double s = std::min (r, 1.0);
    const int h = (int) std::ceil (16.0 / s);
    const int taps = 2 * h;
    const double c = 0.94 * s;
    const double i0Beta = besselI0 (beta);

    // One row more than there are phases, so that row k + 1 exists even for k = 511.
    std::vector<float> table ((size_t) (phases + 1) * (size_t) taps);
    for (int p = 0; p <= phases; ++p)
    {
        const double mu = (double) p / phases;
        for (int j = 0; j < taps; ++j)
        {
            const double x = j - h + 1 - mu;
            const double u = x / h;
            const double w = std::abs (u) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - u * u)) / i0Beta : 0.0;
            const double arg = pi * x * c;
            const double sinc = std::abs (x * c) < 1e-12 ? 1.0 : std::sin (arg) / arg;
            table[(size_t) p * taps + (size_t) j] = (float) (w * sinc * c);
        }
    }

    const auto length = (size_t) std::floor ((count - 1) * r) + 1;
    std::vector<float> out (length);

    for (size_t i = 0; i < length; ++i)
    {
        if ((i & 0xFFFF) == 0)
            detail::checkStop();
        const double t = (double) i / r;
        const auto n = (int64_t) std::floor (t);
        const double f = (t - (double) n) * phases;
        const int k = std::min ((int) f, phases - 1);
        const auto phi = (float) (f - k);
        const float* a = table.data() + (size_t) k * taps;
        const float* b = a + taps;

        // Tap j weighs samples[first + j], and the bounds cut off taps outside the block. With h =
        // 16, output 0 has first = -15 and starts at tap 15, which is samples[0].
        const int64_t first = n - h + 1;
        const int jFrom = (int) std::max<int64_t> (0, -first);
        const int jTo = (int) std::min<int64_t> (taps, (int64_t) count - first);

        double sum = 0.0;
        for (int j = jFrom; j < jTo; ++j)
        {
            const float coeff = a[j] + (b[j] - a[j]) * phi;
            sum += (double) coeff * (double) samples[first + j];
        }
        out[i] = (float) sum;
    }
    return out;
}

} // namespace tc
