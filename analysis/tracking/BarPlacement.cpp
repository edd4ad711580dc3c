#include "analysis/tracking/BarPlacement.h"

#include "analysis/audio/StopCheck.h"
#include "analysis/tracking/Format.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include "analysis/fft/Fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tc
{
namespace
{
struct Move
{
    int first = 0;
    int last = 0;
    double shift = 0.0;
};

/** Cuts values into segments of at least 6 with the least squared error plus a cost per
    segment. Returns (begin, end) pairs, ascending. */
std::vector<std::pair<int, int>> segments (const std::vector<double>& x, std::vector<double>& S1)
{
    const int m = (int) x.size();
    S1.assign ((size_t) m + 1, 0.0);
    std::vector<double> S2 ((size_t) m + 1, 0.0);
    for (int i = 0; i < m; ++i)
    {
        S1[(size_t) i + 1] = S1[(size_t) i] + x[(size_t) i];
        S2[(size_t) i + 1] = S2[(size_t) i] + x[(size_t) i] * x[(size_t) i];
    }

    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> best ((size_t) m + 1, infinity);
    std::vector<int> from ((size_t) m + 1, 0);
    best[0] = 0.0;
    for (int i = 6; i <= m; ++i)
        for (int j = 0; j <= i - 6; ++j)
        {
            const double sum = S1[(size_t) i] - S1[(size_t) j];
            const double cost = best[(size_t) j] + (S2[(size_t) i] - S2[(size_t) j]) - sum * sum / (i - j) + 0.0003;
            if (cost < best[(size_t) i])
            {
                best[(size_t) i] = cost;
                from[(size_t) i] = j;
            }
        }

    std::vector<std::pair<int, int>> result;
    for (int i = m; i > 0; i = from[(size_t) i])
        result.emplace_back (from[(size_t) i], i);
    std::reverse (result.begin(), result.end());
    return result;
}
} // namespace

int pastedHead (std::vector<double>& beats, const std::vector<float>& mono, double sampleRate,
                std::vector<std::string>* notes, int* count)
{
    if (count != nullptr)
        *count = 0;
    const int n = (int) beats.size();
    if (n < 256)
        return 0;

    auto S = beats;
    std::vector<bool> snapped;
    detail::snapToOnsets (S, mono, sampleRate, &snapped, 0.05);
    snapped.resize ((size_t) n, false);

    std::vector<double> offsets;
    for (int k = 64; k <= n - 65; ++k)
        if (snapped[(size_t) k])
            offsets.push_back (S[(size_t) k] - beats[(size_t) k]);
    if (offsets.size() < 16)
        return 0;
    const double M0 = detail::median (offsets);

    const int lim = std::min (n / 8, 64);
    std::vector<int> index;
    std::vector<double> x;
    for (int k = 0; k <= lim + 23 && k < n; ++k)
        if (snapped[(size_t) k])
        {
            index.push_back (k);
            x.push_back (S[(size_t) k] - beats[(size_t) k] - M0);
        }

    std::vector<int> keptIndex;
    std::vector<double> kept;
    for (size_t c = 0; c < x.size(); ++c)
    {
        std::vector<double> near;
        for (size_t j = 0; j < x.size(); ++j)
            if (std::abs (index[j] - index[c]) <= 4)
                near.push_back (x[j]);
        if (std::abs (x[c] - detail::median (near)) <= 0.006)
        {
            keptIndex.push_back (index[c]);
            kept.push_back (x[c]);
        }
    }
    if (kept.size() < 12)
        return 0;

    std::vector<double> S1;
    const auto parts = segments (kept, S1);

    std::vector<Move> moves;
    bool reachedMain = false;
    for (const auto& [a, b] : parts)
    {
        const double mean = (S1[(size_t) b] - S1[(size_t) a]) / (b - a);
        if (std::abs (mean) <= 0.005)
        {
            reachedMain = true;
            break;
        }
        const std::vector<double> piece (kept.begin() + a, kept.begin() + b);
        const int firstIndex = keptIndex[(size_t) a], lastIndex = keptIndex[(size_t) b - 1];
        if (lastIndex >= lim || std::abs (mean) < 0.015 || detail::robustSpread (piece) > 0.003
            || b - a < 0.6 * (lastIndex - firstIndex + 1))
            return 0;
        moves.push_back ({ a, b, mean });
    }
    if (moves.empty() || ! reachedMain)
        return 0;

    int c = 0;
    std::string described;
    for (size_t k = 0; k < moves.size(); ++k)
    {
        const auto& move = moves[k];
        const int nextFirst = keptIndex[(size_t) parts[k + 1].first];
        const int boundary = (keptIndex[(size_t) move.last - 1] + nextFirst) / 2;
        for (int i = c; i <= boundary; ++i)
            beats[(size_t) i] += move.shift;
        c = boundary + 1;
        described += detail::format ("%s%+.0f ms", k == 0 ? "" : ", ", move.shift * 1000.0);
    }

    if (notes != nullptr)
        notes->push_back (detail::format ("pasted in at the start: the first %d beats sit on their own (%s)", c,
                                          described.c_str()));
    if (count != nullptr)
        *count = c;
    return (int) moves.size();
}

std::vector<int> sectionScores (const std::vector<double>& beats, const std::vector<float>& mono, double sampleRate)
{
    const int n = (int) beats.size();
    const int order = sampleRate > 50000.0 ? 12 : 11;
    const int N = 1 << order, hop = N / 2;
    // Signed, so audio shorter than one frame gives no frames rather than a huge count.
    const int64_t T = ((int64_t) mono.size() - N) / hop;
    if (T <= 0 || n < 2 || ! (sampleRate > 0.0))
        return {};

    std::vector<float> window ((size_t) N);
    double G = 0.0;
    for (int i = 0; i < N; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (N - 1));
        window[(size_t) i] = (float) w;
        G += w * w;
    }

    const int lowBin = (int) std::floor (150.0 * N / sampleRate);
    const int highBin = (int) std::floor (2000.0 * N / sampleRate);

    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) N * 2);
    std::vector<std::array<double, 3>> levels ((size_t) T + 1);
    std::vector<double> times ((size_t) T + 1);
    for (int64_t t = 0; t <= T; ++t)
    {
        detail::checkStop();
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < N; ++i)
            data[(size_t) i] = mono[(size_t) (t * hop + i)] * window[(size_t) i];
        fft.performRealOnlyForwardTransform (data.data(), true);

        auto& band = levels[(size_t) t];
        band = { 0.0, 0.0, 0.0 };
        for (int b = 1; b < N / 2; ++b)
        {
            const double re = data[(size_t) (2 * b)], im = data[(size_t) (2 * b + 1)];
            const double power = re * re + im * im;
            band[b < lowBin ? 0 : (b >= highBin ? 2 : 1)] += power;
        }
        times[(size_t) t] = (double) (t * hop + N / 2) / sampleRate;
    }

    const int m = n - 1;
    const double scale = 1000.0 * 2.0 / (G * N);
    std::vector<std::array<double, 3>> features ((size_t) m);
    for (int i = 0; i < m; ++i)
    {
        auto lo = std::lower_bound (times.begin(), times.end(), beats[(size_t) i]);
        auto hi = std::lower_bound (times.begin(), times.end(), beats[(size_t) i + 1]);
        if (lo >= hi)
        {
            lo = std::lower_bound (times.begin(), times.end(), 0.5 * (beats[(size_t) i] + beats[(size_t) i + 1]));
            if (lo == times.end())
                --lo;
            hi = lo + 1;
        }
        std::array<double, 3> sums { 0.0, 0.0, 0.0 };
        for (auto it = lo; it != hi; ++it)
            for (int b = 0; b < 3; ++b)
                sums[(size_t) b] += levels[(size_t) (it - times.begin())][(size_t) b];
        const double frames = (double) (hi - lo);
        for (int b = 0; b < 3; ++b)
            features[(size_t) i][(size_t) b] = std::log1p (scale * sums[(size_t) b] / frames);
    }

    if (m < 17)
        return {};

    std::vector<double> score ((size_t) m, 0.0);
    for (int c = 8; c <= m - 9; ++c)
        for (int b = 0; b < 3; ++b)
        {
            double after = 0.0, before = 0.0;
            for (int k = 0; k < 8; ++k)
            {
                after += features[(size_t) (c + k)][(size_t) b];
                before += features[(size_t) (c - 8 + k)][(size_t) b];
            }
            score[(size_t) c] += std::abs (after / 8.0 - before / 8.0);
        }

    std::vector<int> order2 ((size_t) m);
    for (int i = 0; i < m; ++i)
        order2[(size_t) i] = i;
    std::stable_sort (order2.begin(), order2.end(), [&] (int a, int b) { return score[(size_t) a] > score[(size_t) b]; });

    std::vector<int> picked;
    for (auto c : order2)
    {
        if (! (score[(size_t) c] > 0.0) || picked.size() >= 12)
            break;
        if (std::any_of (picked.begin(), picked.end(), [c] (int p) { return std::abs (p - c) <= 8; }))
            continue;
        picked.push_back (c);
    }
    return picked;
}

namespace detail
{

bool halfBarMoveFrom (Grid& grid, const std::vector<int>& changes)
{
    if (grid.beatsPerBar != 4)
        return false;

    int counts[4] = { 0, 0, 0, 0 };
    for (auto c : changes)
        ++counts[((c % 4) + 4) % 4];

    const int one = ((grid.one % 4) + 4) % 4;
    const int onOne = counts[one], q1 = counts[(one + 1) % 4], half = counts[(one + 2) % 4], q3 = counts[(one + 3) % 4];
    const int total = std::max ((int) changes.size(), 1);

    if (half >= 6 && half >= 2 * onOne + 2 && half > std::max (q1, q3))
    {
        grid.one = (grid.one + 2) % 4;
        grid.oneShare = (double) half / total;
        grid.notes.push_back (format ("the 1 moved half a bar: %d of the %d biggest arrangement changes fall there, %d on the model's 1",
                                      half, total, onOne));
        return true;
    }
    if (onOne >= 6 && onOne >= 2 * std::max ({ q1, half, q3 }) + 2)
    {
        grid.oneShare = std::max (grid.oneShare, (double) onOne / total);
        return true;
    }
    return false;
}

bool halfBarMove (Grid& grid, const std::vector<float>& mono, double sampleRate)
{
    if (grid.beatsPerBar != 4)
        return false;
    return halfBarMoveFrom (grid, sectionScores (grid.beats, mono, sampleRate));
}

void firstBeatRule (Grid& grid, bool decided)
{
    if (grid.beats.empty() || std::abs (grid.beats[0]) > 0.05)
        return;
    if (grid.one == 0)
    {
        grid.oneShare = std::max (grid.oneShare, 0.75);
    }
    else if (grid.oneShare < 0.8 && ! decided)
    {
        grid.notes.push_back (format ("the 1 on the first beat (the file starts on it; the model %.0f%% for beat %d)",
                                      grid.oneShare * 100.0, grid.one + 1));
        grid.one = 0;
        grid.oneShare = 0.75;
    }
}

double musicStart (const std::vector<float>& mono, double sampleRate)
{
    const auto w = (size_t) std::max ((int64_t) std::floor (0.01 * sampleRate + 0.5), (int64_t) 1);
    for (size_t start = 0; start + w <= mono.size(); start += w)
    {
        double energy = 0.0;
        for (size_t i = start; i < start + w; ++i)
            energy += (double) mono[i] * mono[i];
        if (energy / (double) w <= 1e-5)
            continue;
        for (size_t i = start; i < start + w; ++i)
            if (std::abs (mono[i]) > 0.0031622776601683794)
                return (double) i / sampleRate;
    }
    return 0.0;
}

void headCarryBack (Grid& grid, const std::vector<float>& mono, double sampleRate)
{
    auto& beats = grid.beats;
    if (beats.size() < 2 || ! (sampleRate > 0.0))
        return;
    const double P0 = beats[1] - beats[0];
    if (! (P0 > 0.0))
        return;

    const double s = musicStart (mono, sampleRate);
    const auto k = (int) std::floor ((beats[0] - (s - 0.05)) / P0);
    const int perBar = grid.beatsPerBar;
    if (k < 1 || k > perBar)
        return;

    std::vector<double> candidate;
    for (int j = k; j >= 1; --j)
        candidate.push_back (beats[0] - j * P0);
    candidate.insert (candidate.end(), beats.begin(), beats.end());

    const int e = grid.one + k - perBar;
    if (e >= 0 && std::abs (candidate[(size_t) e] - s) > 0.05)
        return;

    const bool earlierOne = grid.one + k >= perBar;
    const int otherMeter = perBar == 4 ? 3 : 4;
    beats = std::move (candidate);
    grid.one = (grid.one + k) % perBar;
    grid.otherOne = (grid.otherOne + k) % otherMeter;
    grid.headBeats += k;
    grid.notes.push_back (format ("carried back %d beat(s) to where the music starts (%.3f s)%s", k, s,
                                  earlierOne ? "; the first 1 a bar earlier, on the music's first beat" : ""));
}

} // namespace detail
} // namespace tc
