#include "analysis/tracking/BarPlacement.h"

#include "analysis/tracking/Attacks.h"
#include "text/LocaleFreeNumbers.h"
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
// The pasted head: from 256 beats; the main offset of the snapped beats from 64 on (16
// of them at least); head attacks up to a limit of an eighth of the beats (at most 64)
// plus 23, kept when within 6 ms of the median of their neighbours within 4 beats (12 of
// them at least); segments of 6 or more at a cost of 0.0003 each. A segment within 5 ms
// is the main grid; a head piece must lie 15 ms off, spread within 3 ms, and hold 60 % of
// the beats it spans.
constexpr int minHeadBeats = 256, mainFrom = 64, headLimit = 64, headReach = 23, neighbourReach = 4;
constexpr size_t minMainOffsets = 16, minKeptHead = 12;
constexpr double headWindow = 0.05, maxNeighbourOff = 0.006;
constexpr int minSegment = 6;
constexpr double segmentCost = 0.0003, onMainGrid = 0.005, minHeadShift = 0.015, maxHeadSpread = 0.003,
                 minHeadShare = 0.6;

// Arrangement changes: band levels below 150 Hz, to 2 kHz and above, over frames of 2048
// samples (4096 above 50 kHz) at half overlap; changes between the 8 intervals before and
// after a position, at most 12 of them, 8 apart.
constexpr double lowBand = 150.0, highBand = 2000.0, highRate = 50000.0, levelScale = 1000.0;
constexpr int changeSide = 8;
constexpr size_t mostChanges = 12;
// A stop is asked for every 256 transforms: a few milliseconds even at 192 kHz.
constexpr int64_t transformsPerStopCheck = 256;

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
    for (int i = minSegment; i <= m; ++i)
        for (int j = 0; j <= i - minSegment; ++j)
        {
            const double sum = S1[(size_t) i] - S1[(size_t) j];
            const double cost = best[(size_t) j] + (S2[(size_t) i] - S2[(size_t) j]) - sum * sum / (i - j) + segmentCost;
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

namespace
{
/** The head's attacks that agree with their neighbours: beat indices and offsets against
    the main grid's. */
struct HeadAttacks
{
    std::vector<int> index;
    std::vector<double> offset;
};

// The head's snapped beats (up to limit + 23) with their offsets against the main offset,
// kept where they agree with the median of their neighbours; none when the main offset
// cannot be read.
HeadAttacks headAttacks (const std::vector<double>& beats, const detail::Attacks& attacks, int limit)
{
    const int n = (int) beats.size();
    auto onsets = beats;
    std::vector<bool> snapped;
    attacks.snap (onsets, &snapped, headWindow);
    snapped.resize ((size_t) n, false);

    std::vector<double> offsets;
    for (int k = mainFrom; k <= n - mainFrom - 1; ++k)
        if (snapped[(size_t) k])
            offsets.push_back (onsets[(size_t) k] - beats[(size_t) k]);
    if (offsets.size() < minMainOffsets)
        return {};
    const double mainOffset = detail::median (offsets);

    std::vector<int> index;
    std::vector<double> x;
    for (int k = 0; k <= limit + headReach && k < n; ++k)
        if (snapped[(size_t) k])
        {
            index.push_back (k);
            x.push_back (onsets[(size_t) k] - beats[(size_t) k] - mainOffset);
        }

    HeadAttacks kept;
    for (size_t c = 0; c < x.size(); ++c)
    {
        std::vector<double> near;
        for (size_t j = 0; j < x.size(); ++j)
            if (std::abs (index[j] - index[c]) <= neighbourReach)
                near.push_back (x[j]);
        if (std::abs (x[c] - detail::median (near)) <= maxNeighbourOff)
        {
            kept.index.push_back (index[c]);
            kept.offset.push_back (x[c]);
        }
    }
    return kept;
}

// The head pieces before the main grid, each a Move; empty when a piece fails its tests
// or no piece reaches the main grid.
std::vector<Move> headMoves (const HeadAttacks& head, const std::vector<std::pair<int, int>>& parts,
                             const std::vector<double>& sums, int limit)
{
    std::vector<Move> moves;
    for (const auto& [a, b] : parts)
    {
        const double mean = (sums[(size_t) b] - sums[(size_t) a]) / (b - a);
        if (std::abs (mean) <= onMainGrid)
            return moves;
        const std::vector<double> piece (head.offset.begin() + a, head.offset.begin() + b);
        const int firstIndex = head.index[(size_t) a], lastIndex = head.index[(size_t) b - 1];
        if (lastIndex >= limit || std::abs (mean) < minHeadShift || detail::robustSpread (piece) > maxHeadSpread
            || b - a < minHeadShare * (lastIndex - firstIndex + 1))
            return {};
        moves.push_back ({ a, b, mean });
    }
    return {}; // every piece moved: none sits on the main grid
}
} // namespace

int pastedHead (std::vector<double>& beats, const detail::Attacks& attacks, std::vector<std::string>* notes, int* count)
{
    if (count != nullptr)
        *count = 0;
    const int n = (int) beats.size();
    if (n < minHeadBeats)
        return 0;

    const int limit = std::min (n / 8, headLimit);
    const HeadAttacks head = headAttacks (beats, attacks, limit);
    if (head.offset.size() < minKeptHead)
        return 0;

    std::vector<double> sums;
    const auto parts = segments (head.offset, sums);
    const auto moves = headMoves (head, parts, sums, limit);
    if (moves.empty())
        return 0;

    int c = 0;
    std::string described;
    for (size_t k = 0; k < moves.size(); ++k)
    {
        const auto& move = moves[k];
        const int nextFirst = head.index[(size_t) parts[k + 1].first];
        const int boundary = (head.index[(size_t) move.last - 1] + nextFirst) / 2;
        for (int i = c; i <= boundary; ++i)
            beats[(size_t) i] += move.shift;
        c = boundary + 1;
        described += printfText ("%s%+.0f ms", k == 0 ? "" : ", ", move.shift * 1000.0);
    }

    if (notes != nullptr)
        notes->push_back (printfText ("pasted in at the start: the first %d beats sit on their own (%s)", c,
                                          described.c_str()));
    if (count != nullptr)
        *count = c;
    return (int) moves.size();
}

namespace
{
using Bands = std::array<double, 3>; // low, mid, high

/** The band powers of every half-overlapping frame and the time of its centre. */
struct BandLevels
{
    std::vector<Bands> levels;
    std::vector<double> times;
    double scale = 0.0; // turns a mean band power into the level the features take the log of
};

BandLevels bandLevels (const std::vector<float>& mono, double sampleRate, int order, int64_t lastFrame,
                       const std::function<bool()>& shouldStop)
{
    const int N = 1 << order, hop = N / 2;
    std::vector<float> window ((size_t) N);
    double G = 0.0;
    for (int i = 0; i < N; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (N - 1));
        window[(size_t) i] = (float) w;
        G += w * w;
    }

    const int lowBin = (int) std::floor (lowBand * N / sampleRate);
    const int highBin = (int) std::floor (highBand * N / sampleRate);

    const auto& fft = fftOfOrder (order);
    std::vector<float> data ((size_t) N * 2);
    BandLevels bands { std::vector<Bands> ((size_t) lastFrame + 1), std::vector<double> ((size_t) lastFrame + 1),
                       levelScale * 2.0 / (G * N) };
    for (int64_t t = 0; t <= lastFrame; ++t)
    {
        if (shouldStop && t % transformsPerStopCheck == 0 && shouldStop())
            return {};
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < N; ++i)
            data[(size_t) i] = mono[(size_t) (t * hop + i)] * window[(size_t) i];
        fft.performRealOnlyForwardTransform (data.data(), true);

        auto& band = bands.levels[(size_t) t];
        band = { 0.0, 0.0, 0.0 };
        for (int b = 1; b < N / 2; ++b)
        {
            const double re = data[(size_t) (2 * b)], im = data[(size_t) (2 * b + 1)];
            const double power = re * re + im * im;
            band[b < lowBin ? 0 : (b >= highBin ? 2 : 1)] += power;
        }
        bands.times[(size_t) t] = (double) (t * hop + N / 2) / sampleRate;
    }
    return bands;
}

// Per beat interval, the log level of each band over the frames inside it (the frame at
// its middle when none is).
std::vector<Bands> intervalLevels (const std::vector<double>& beats, const BandLevels& bands)
{
    const auto& times = bands.times;
    const int m = (int) beats.size() - 1;
    std::vector<Bands> features ((size_t) m);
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
        Bands sums { 0.0, 0.0, 0.0 };
        for (auto it = lo; it != hi; ++it)
            for (int b = 0; b < 3; ++b)
                sums[(size_t) b] += bands.levels[(size_t) (it - times.begin())][(size_t) b];
        const double frames = (double) (hi - lo);
        for (int b = 0; b < 3; ++b)
            features[(size_t) i][(size_t) b] = std::log1p (bands.scale * sums[(size_t) b] / frames);
    }
    return features;
}

// How much the bands change between the intervals before and after each position.
std::vector<double> changeScores (const std::vector<Bands>& features)
{
    const int m = (int) features.size();
    std::vector<double> score ((size_t) m, 0.0);
    for (int c = changeSide; c <= m - changeSide - 1; ++c)
        for (int b = 0; b < 3; ++b)
        {
            double after = 0.0, before = 0.0;
            for (int k = 0; k < changeSide; ++k)
            {
                after += features[(size_t) (c + k)][(size_t) b];
                before += features[(size_t) (c - changeSide + k)][(size_t) b];
            }
            score[(size_t) c] += std::abs (after / changeSide - before / changeSide);
        }
    return score;
}

// The biggest changes, biggest first, none within changeSide of one picked before.
std::vector<int> biggestChanges (const std::vector<double>& score)
{
    const int m = (int) score.size();
    std::vector<int> byScore ((size_t) m);
    for (int i = 0; i < m; ++i)
        byScore[(size_t) i] = i;
    std::stable_sort (byScore.begin(), byScore.end(), [&] (int a, int b) { return score[(size_t) a] > score[(size_t) b]; });

    std::vector<int> picked;
    for (auto c : byScore)
    {
        if (! (score[(size_t) c] > 0.0) || picked.size() >= mostChanges)
            break;
        if (std::any_of (picked.begin(), picked.end(), [c] (int p) { return std::abs (p - c) <= changeSide; }))
            continue;
        picked.push_back (c);
    }
    return picked;
}
} // namespace

std::vector<int> sectionScores (const std::vector<double>& beats, const std::vector<float>& mono, double sampleRate,
                                const std::function<bool()>& shouldStop)
{
    const int n = (int) beats.size();
    const int order = sampleRate > highRate ? 12 : 11;
    const int N = 1 << order, hop = N / 2;
    // Signed, so audio shorter than one frame gives no frames rather than a huge count.
    const int64_t T = ((int64_t) mono.size() - N) / hop;
    if (T <= 0 || n < 2 || ! (sampleRate > 0.0))
        return {};

    const auto levels = bandLevels (mono, sampleRate, order, T, shouldStop);
    if (levels.levels.empty())
        return {};
    const auto features = intervalLevels (beats, levels);
    if ((int) features.size() < 2 * changeSide + 1)
        return {};
    return biggestChanges (changeScores (features));
}

namespace detail
{
namespace
{
// Half a bar: 6 changes there, twice those on the 1 and 2 more, more than on either
// quarter. The 1 confirmed: 6 changes on it, twice those elsewhere and 2 more.
constexpr int minChanges = 6, changeLead = 2;
// A file that starts within 50 ms of a beat starts on it; unless the vote is 80 % sure of
// another 1, that beat is the 1, with a share of 75 %.
constexpr double startsOnBeat = 0.05, sureVote = 0.8, firstBeatShare = 0.75;
// Where the music starts: the first 10 ms block louder than -50 dB, and in it the first
// sample above -50 dB (10^-2.5); a beat carried back to it lands within 50 ms.
constexpr double blockSeconds = 0.01, loudBlock = 1e-5, loudSample = 0.0031622776601683794, startTolerance = 0.05;
} // namespace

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

    if (half >= minChanges && half >= 2 * onOne + changeLead && half > std::max (q1, q3))
    {
        grid.one = (grid.one + 2) % 4;
        grid.oneShare = (double) half / total;
        grid.notes.push_back (printfText ("the 1 moved half a bar: %d of the %d biggest arrangement changes fall there, %d on the model's 1",
                                      half, total, onOne));
        return true;
    }
    if (onOne >= minChanges && onOne >= 2 * std::max ({ q1, half, q3 }) + changeLead)
    {
        grid.oneShare = std::max (grid.oneShare, (double) onOne / total);
        return true;
    }
    return false;
}

bool halfBarMove (Grid& grid, const std::vector<float>& mono, double sampleRate, const std::function<bool()>& shouldStop)
{
    if (grid.beatsPerBar != 4)
        return false;
    return halfBarMoveFrom (grid, sectionScores (grid.beats, mono, sampleRate, shouldStop));
}

void firstBeatRule (Grid& grid, bool decided)
{
    if (grid.beats.empty() || std::abs (grid.beats[0]) > startsOnBeat)
        return;
    if (grid.one == 0)
    {
        grid.oneShare = std::max (grid.oneShare, firstBeatShare);
    }
    else if (grid.oneShare < sureVote && ! decided)
    {
        grid.notes.push_back (printfText ("the 1 on the first beat (the file starts on it; the model %.0f%% for beat %d)",
                                      grid.oneShare * 100.0, grid.one + 1));
        grid.one = 0;
        grid.oneShare = firstBeatShare;
    }
}

double musicStart (const std::vector<float>& mono, double sampleRate)
{
    const auto w = (size_t) std::max ((int64_t) std::floor (blockSeconds * sampleRate + 0.5), (int64_t) 1);
    for (size_t start = 0; start + w <= mono.size(); start += w)
    {
        double energy = 0.0;
        for (size_t i = start; i < start + w; ++i)
            energy += (double) mono[i] * mono[i];
        if (energy / (double) w <= loudBlock)
            continue;
        for (size_t i = start; i < start + w; ++i)
            if (std::abs (mono[i]) > loudSample)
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
    const auto k = (int) std::floor ((beats[0] - (s - startTolerance)) / P0);
    const int perBar = grid.beatsPerBar;
    if (k < 1 || k > perBar)
        return;

    std::vector<double> candidate;
    for (int j = k; j >= 1; --j)
        candidate.push_back (beats[0] - j * P0);
    candidate.insert (candidate.end(), beats.begin(), beats.end());

    const int e = grid.one + k - perBar;
    if (e >= 0 && std::abs (candidate[(size_t) e] - s) > startTolerance)
        return;

    const bool earlierOne = grid.one + k >= perBar;
    const int otherMeter = perBar == 4 ? 3 : 4;
    beats = std::move (candidate);
    grid.one = (grid.one + k) % perBar;
    grid.otherOne = (grid.otherOne + k) % otherMeter;
    grid.headBeats += k;
    grid.notes.push_back (printfText ("carried back %d beat(s) to where the music starts (%.3f s)%s", k, s,
                                  earlierOne ? "; the first 1 a bar earlier, on the music's first beat" : ""));
}

} // namespace detail
} // namespace tc
