#include "analysis/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cassert>
#include <climits>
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

// One output sample of the general path from its first input index and its coefficients; taps outside the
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

} // namespace

/** The exact path's coefficient rows: output i lies at input position i * down / up
    exactly, so only `up` distinct phases occur, each blended once. */
struct ExactPlan
{
    ExactPlan (double fromRate, double toRate, int64_t upFactor, int64_t downFactor) : up (upFactor), down (downFactor)
    {
        const auto kernel = kernelFor (toRate / fromRate);
        h = kernel.h;
        taps = kernel.taps;
        rows.resize ((size_t) up * (size_t) taps);
        for (int64_t rem = 0; rem < up; ++rem)
            blendRow (kernel, (double) rem / (double) up, rows.data() + (size_t) rem * (size_t) taps);
    }

    const float* row (int64_t rem) const { return rows.data() + (size_t) rem * (size_t) taps; }

    const int64_t up, down;
    int h = 0, taps = 0;
    std::vector<float> rows;
};

namespace
{
/** Outputs [i, end) of a signal of `count` samples into out[i - outFrom], output i sitting
    at input n + rem / up (both advanced past end on return). data[k - dataStart] holds
    input sample k for every tap these outputs read; taps outside 0 ... count - 1 count as
    zero. Inside the signal a
    few outputs are summed side by side, each in its own order. */
void exactRange (const ExactPlan& plan, const float* data, int64_t dataStart, int64_t count, size_t i, size_t end,
                 int64_t& n, int64_t& rem, float* out, size_t outFrom)
{
    const int taps = plan.taps, h = plan.h;
    const int64_t up = plan.up, down = plan.down;
    while (i < end)
    {
        const int64_t first = n - h + 1;
        if (first >= 0 && i + lanes <= end)
        {
            const float* x[lanes];
            const float* c[lanes];
            int64_t nLane = n, remLane = rem;
            bool inside = true;
            for (int l = 0; l < lanes; ++l)
            {
                const int64_t f = nLane - h + 1;
                inside = inside && f + taps <= count;
                x[l] = data + (f - dataStart);
                c[l] = plan.row (remLane);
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
                out[i - outFrom] = (float) s0;
                out[i + 1 - outFrom] = (float) s1;
                out[i + 2 - outFrom] = (float) s2;
                out[i + 3 - outFrom] = (float) s3;
                i += lanes;
                n = nLane;
                rem = remLane;
                continue;
            }
        }
        const float* coeff = plan.row (rem);
        const int jFrom = (int) std::max<int64_t> (0, -first);
        const int jTo = (int) std::min<int64_t> (taps, count - first);
        double sum = 0.0;
        for (int j = jFrom; j < jTo; ++j)
            sum += (double) coeff[j] * (double) data[first + j - dataStart];
        out[i - outFrom] = (float) sum;
        ++i;
        rem += down;
        n += rem / up;
        rem %= up;
    }
}

size_t outputLength (int64_t count, double fromRate, double toRate)
{
    return (size_t) std::floor ((double) (count - 1) * (toRate / fromRate)) + 1;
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
    const auto length = outputLength (count, fromRate, toRate);
    std::vector<float> out (length);

    if (const auto [up, down] = smallRatio (fromRate, toRate); up > 0)
    {
        const ExactPlan plan (fromRate, toRate, up, down);
        int64_t n = 0, rem = 0;
        for (size_t i = 0; i < length; i += samplesPerStopCheck)
        {
            if (shouldStop && shouldStop())
                return {};
            exactRange (plan, samples, 0, count, i, std::min (length, i + samplesPerStopCheck), n, rem, out.data(), 0);
        }
        return out;
    }

    const auto kernel = kernelFor (r);
    const int taps = kernel.taps, h = kernel.h;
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

bool BlockResampler::streams (double fromRate, double toRate)
{
    return std::abs (fromRate - toRate) >= 1e-9 && smallRatio (fromRate, toRate).first > 0;
}

BlockResampler::BlockResampler (double fromRate, double toRate, int64_t totalCount)
    : count (std::max<int64_t> (totalCount, 0)),
      length (count > 0 ? outputLength (count, fromRate, toRate) : 0)
{
    const auto [up, down] = smallRatio (fromRate, toRate);
    assert (up > 0 && count <= INT_MAX);
    plan = std::make_unique<ExactPlan> (fromRate, toRate, up, down);
}

BlockResampler::~BlockResampler() = default;

void BlockResampler::push (const float* samples, int n, std::vector<float>& out)
{
    n = (int) std::min<int64_t> (std::max (n, 0), count - (base + (int64_t) pending.size()));
    pending.insert (pending.end(), samples, samples + n);
    const int64_t received = base + (int64_t) pending.size();

    // Every output whose last tap has arrived (or lies past the end) can be made.
    size_t end = length;
    if (received < count)
    {
        const int64_t lastN = received - 1 - plan->h; // largest n whose taps are all here
        end = lastN < 0 ? 0 : (size_t) std::min<int64_t> ((int64_t) length, ((lastN + 1) * plan->up + plan->down - 1) / plan->down);
    }
    if (end > made)
    {
        const size_t before = out.size();
        out.resize (before + (end - made));
        exactRange (*plan, pending.data(), base, count, made, end, n0, rem0, out.data() + before, made);
        made = end;
    }

    // Keep what the next output's first tap and the ones after it still need.
    const int64_t keepFrom = std::max<int64_t> (base, n0 - plan->h + 1);
    if (keepFrom - base >= 65536 || received >= count)
    {
        pending.erase (pending.begin(), pending.begin() + (keepFrom - base));
        base = keepFrom;
    }
}

} // namespace tc
