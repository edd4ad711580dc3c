#include "analysis/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace tc
{
namespace
{
constexpr int phases = 512;
constexpr double beta = 8.0;
constexpr double pi = 3.14159265358979323846;
constexpr size_t samplesPerStopCheck = 65536;
// A ratio up/down with no more output phases than this takes the exact path: its
// coefficient rows are blended once, not once per tap and sample.
constexpr int64_t mostExactPhases = 1024;
// Outputs summed side by side: their sums are independent, so the additions overlap
// instead of waiting on one another, and each keeps its own order.
constexpr int lanes = 4;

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

struct Kernel
{
    int h = 0, taps = 0;
    std::vector<float> table; // phases + 1 rows of taps
};

Kernel kernelFor (double r)
{
    const double s = std::min (r, 1.0);
    Kernel k;
    k.h = (int) std::ceil (16.0 / s);
    k.taps = 2 * k.h;
    const double c = 0.94 * s;
    const double i0Beta = besselI0 (beta);

    k.table.resize ((size_t) (phases + 1) * (size_t) k.taps);
    for (int p = 0; p <= phases; ++p)
    {
        const double mu = (double) p / phases;
        for (int j = 0; j < k.taps; ++j)
        {
            const double x = j - k.h + 1 - mu;
            const double u = x / k.h;
            const double w = std::abs (u) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - u * u)) / i0Beta : 0.0;
            const double arg = pi * x * c;
            const double sinc = std::abs (x * c) < 1e-12 ? 1.0 : std::sin (arg) / arg;
            k.table[(size_t) p * (size_t) k.taps + (size_t) j] = (float) (w * sinc * c);
        }
    }
    return k;
}

// The row blend of one fractional position f (0 <= f < 1) into coefficients, as every
// output sample at that position uses them.
void blendRow (const Kernel& kernel, double f, float* out)
{
    const double scaled = f * phases;
    const int k = std::min ((int) scaled, phases - 1);
    const auto phi = (float) (scaled - k);
    const float* a = kernel.table.data() + (size_t) k * (size_t) kernel.taps;
    const float* b = a + kernel.taps;
    for (int j = 0; j < kernel.taps; ++j)
        out[j] = a[j] + (b[j] - a[j]) * phi;
}

// One output sample from its first input index and its coefficients; taps outside the
// block are left out.
float tapSum (const float* samples, int count, int64_t first, const float* coeff, int taps)
{
    const int jFrom = (int) std::max<int64_t> (0, -first);
    const int jTo = (int) std::min<int64_t> (taps, (int64_t) count - first);
    double sum = 0.0;
    for (int j = jFrom; j < jTo; ++j)
        sum += (double) coeff[j] * (double) samples[first + j];
    return (float) sum;
}

/** toRate / fromRate as up / down in lowest terms, when both rates are whole numbers and
    up is small; else {0, 0}. */
std::pair<int64_t, int64_t> smallRatio (double fromRate, double toRate)
{
    const auto whole = [] (double x) { return x >= 1.0 && x <= 1.0e9 && std::floor (x) == x; };
    if (! whole (fromRate) || ! whole (toRate))
        return { 0, 0 };
    const auto from = (int64_t) fromRate, to = (int64_t) toRate;
    const auto g = std::gcd (from, to);
    if (to / g > mostExactPhases)
        return { 0, 0 };
    return { to / g, from / g };
}

/** Output i lies at input position i * down / up exactly, so only `up` distinct phases
    occur: each is blended once, and the outputs are summed a few at a time. */
bool resampleExact (const float* samples, int count, const Kernel& kernel, int64_t up, int64_t down,
                    std::vector<float>& out, const std::function<bool()>& shouldStop)
{
    const int taps = kernel.taps, h = kernel.h;
    std::vector<float> rows ((size_t) up * (size_t) taps);
    for (int64_t rem = 0; rem < up; ++rem)
        blendRow (kernel, (double) rem / (double) up, rows.data() + (size_t) rem * (size_t) taps);

    const size_t length = out.size();
    int64_t n = 0, rem = 0; // output i sits at n + rem / up
    const auto advance = [&] {
        rem += down;
        n += rem / up;
        rem %= up;
    };
    size_t i = 0;
    while (i < length)
    {
        if (shouldStop && shouldStop())
            return false;
        const size_t stretchEnd = std::min (length, i + samplesPerStopCheck);
        while (i < stretchEnd)
        {
            const int64_t first = n - h + 1;
            // Inside the block every tap is present: a few outputs at once.
            if (first >= 0 && i + lanes <= stretchEnd)
            {
                const float* x[lanes];
                const float* c[lanes];
                int64_t nLane = n, remLane = rem;
                bool inside = true;
                for (int l = 0; l < lanes; ++l)
                {
                    const int64_t f = nLane - h + 1;
                    inside = inside && f + taps <= (int64_t) count;
                    x[l] = samples + f;
                    c[l] = rows.data() + (size_t) remLane * (size_t) taps;
                    remLane += down;
                    nLane += remLane / up;
                    remLane %= up;
                }
                if (inside)
                {
                    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
                    for (int j = 0; j < taps; ++j)
                    {
                        s0 += (double) c[0][j] * (double) x[0][j];
                        s1 += (double) c[1][j] * (double) x[1][j];
                        s2 += (double) c[2][j] * (double) x[2][j];
                        s3 += (double) c[3][j] * (double) x[3][j];
                    }
                    out[i] = (float) s0;
                    out[i + 1] = (float) s1;
                    out[i + 2] = (float) s2;
                    out[i + 3] = (float) s3;
                    i += lanes;
                    n = nLane;
                    rem = remLane;
                    continue;
                }
            }
            out[i] = tapSum (samples, count, first, rows.data() + (size_t) rem * (size_t) taps, taps);
            ++i;
            advance();
        }
    }
    return true;
}
} // namespace

std::vector<float> resample (const float* samples, int count, double fromRate, double toRate)
{
    return resampleWithStop (samples, count, fromRate, toRate, {});
}

std::vector<float> resampleWithStop (const float* samples, int count, double fromRate, double toRate,
                                     const std::function<bool()>& shouldStop)
{
    if (count <= 0 || samples == nullptr)
        return {};
    if (std::abs (fromRate - toRate) < 1e-9)
        return std::vector<float> (samples, samples + count);

    const double r = toRate / fromRate;
    const auto kernel = kernelFor (r);
    const int taps = kernel.taps, h = kernel.h;

    const auto length = (size_t) std::floor ((count - 1) * r) + 1;
    std::vector<float> out (length);

    if (const auto [up, down] = smallRatio (fromRate, toRate); up > 0)
    {
        if (! resampleExact (samples, count, kernel, up, down, out, shouldStop))
            return {};
        return out;
    }

    std::vector<float> coeff ((size_t) taps);
    for (size_t i = 0; i < length; ++i)
    {
        if (shouldStop && i % samplesPerStopCheck == 0 && shouldStop())
            return {};
        const double t = (double) i / r;
        const auto n = (int64_t) std::floor (t);
        blendRow (kernel, t - (double) n, coeff.data());
        out[i] = tapSum (samples, count, n - h + 1, coeff.data(), taps);
    }
    return out;
}

} // namespace tc
