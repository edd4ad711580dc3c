/*
 * Builds a beat grid from the model's logits for music whose tempo may drift. followPeaks takes a
 * first period from the gaps between peaks, refines it by autocorrelation, and has followPath
 * search for the best chain of frames by dynamic programming. Beats close to a peak then move onto
 * it, and steadiness, tempo, meter, the 1 and the checks are measured on the moved beats. The
 * meter has to be set before the vote and the checks, which both use it. With fewer than 8 beats
 * the grid returns early, empty and not steady.
 */
#include "analysis/tracking/PeakFollower.h"

#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/Meter.h"
#include "analysis/tracking/PeakFollowerDetail.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tc
{
namespace detail
{
namespace
{
constexpr double fps = 50.0;
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

// The period: the autocorrelation's best lag within 0.8 to 1.25 of the first guess.
constexpr double shortestPeriod = 0.8, longestPeriod = 1.25;
// The path: beats 0.7 to 1.45 periods apart, a change of length costing 20 times its
// squared log; a frame's own score rewards the logit up to 4 (a quarter of it) and
// punishes one under -3.
constexpr double shortestStep = 0.7, longestStep = 1.45, stepChangeCost = -20.0;
// A logit of 2 scores 0.5, one of 6 is capped at 1, and one of -2 scores -0.5. At -3 the two rules
// meet at -0.75, so there is no jump.
constexpr float quietLogit = -3.0f;
constexpr double quietScore = -0.75, logitScore = 0.25, loudestLogit = 4.0;
// A beat within 40 ms of a peak moves onto it; within 50 ms it reads the peak's strength,
// and over 0.5 it is on the peak.
constexpr double snapToPeak = 0.04, readPeak = 0.05, onPeakStrength = 0.5;
// Steady: 32 beats at least, the model 90 % sure of its peaks, 85 % of the beats on them
// and 80 % of the 16-beat stretches (every 8 beats) with three quarters on them.
constexpr int minSteadyBeats = 32, stretchBeats = 16, stretchStep = 8;
constexpr double minSure = 0.9, minOnShare = 0.85, minSteadyShare = 0.8, stretchOnShare = 0.75;
// A beat 60 ms from every strong peak is doubtful; doubts 9 beats apart are checked apart.
constexpr double doubtfulReach = 0.06;
constexpr int doubtGap = 9;
// Fewer than 8 beats are no beat.
constexpr size_t minBeats = 8;

// The model's beat peak nearest to t; t itself without peaks.
double nearestTime (const std::vector<double>& peaks, double t)
{
    const int i = nearestPeak (peaks, t);
    return i < 0 ? t : peaks[(size_t) i];
}

// First period guess (seconds): the median gap between peaks that lies between 1/3 s and 1 s.
double firstPeriodOf (const std::vector<double>& peaks)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < peaks.size(); ++i)
    {
        const double gap = peaks[i] - peaks[i - 1];
        if (gap > 1.0 / 3.0 && gap < 1.0)
            gaps.push_back (gap);
    }
    // Without a gap in range the guess is 0.5 s, 120 beats a minute.
    return gaps.empty() ? 0.5 : median (std::move (gaps));
}
} // namespace

// The result is a lag in frames, at least 1, while firstPeriod is in seconds.
int followerPeriod (const std::vector<float>& beatLogits, double firstPeriod)
{
    if (beatLogits.empty())
        return 1;

    const auto n = (int64_t) beatLogits.size();
    std::vector<double> s ((size_t) n);
    double mean = 0.0;
    for (int64_t i = 0; i < n; ++i)
    {
        s[(size_t) i] = logistic ((double) beatLogits[(size_t) i]);
        mean += s[(size_t) i];
    }
    mean /= (double) n;
    // The sums below are not divided by their number of pairs. With the mean left in, each pair
    // would add a positive amount and short lags, having more pairs, would be favoured.
    for (auto& v : s)
        v -= mean;

    // A first guess of 0.5 s gives lags 20 to 31.
    const int64_t lo = std::max<int64_t> (1, (int64_t) (shortestPeriod * firstPeriod * fps));
    const int64_t hi = (int64_t) (longestPeriod * firstPeriod * fps);
    // No lag can be measured here, so the shortest is returned as it is.
    if (lo > hi || lo >= n)
        return (int) lo;

    int64_t best = lo;
    double bestSum = minusInfinity;
    for (int64_t lag = lo; lag <= hi && lag < n; ++lag)
    {
        double sum = 0.0;
        for (int64_t i = 0; i + lag < n; ++i)
            sum += s[(size_t) i] * s[(size_t) (i + lag)];
        // On a tie the shorter lag stays.
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return (int) std::max<int64_t> (best, 1);
}

// Each state is a frame together with the length of the step that led to it, so that a change
// between two successive steps can be charged. Returns beat times in seconds, in rising order.
std::vector<double> followPath (const std::vector<float>& beatLogits, int period)
{
    const auto n = (int64_t) beatLogits.size();
    std::vector<int> lengths;
    // A period of 25 frames allows steps of 17 to 37 frames.
    for (auto L = (int64_t) std::floor (shortestStep * period); L <= (int64_t) std::ceil (longestStep * period); ++L)
        if (L >= 1)
            lengths.push_back ((int) L);
    if (lengths.empty() || n < 2)
        return {};

    const auto k = (int64_t) lengths.size();
    std::vector<double> weight ((size_t) (k * k));
    for (int64_t a = 0; a < k; ++a)
        for (int64_t b = 0; b < k; ++b)
        {
            // The log makes equal ratios cost the same at any tempo and in both directions: going
            // from 25 to 27 frames, or back, costs about 0.12.
            const double d = std::log ((double) lengths[(size_t) a]) - std::log ((double) lengths[(size_t) b]);
            weight[(size_t) (a * k + b)] = stepChangeCost * d * d;
        }

    std::vector<double> local ((size_t) n);
    int64_t first = -1, last = -1;
    for (int64_t t = 0; t < n; ++t)
    {
        const float logit = beatLogits[(size_t) t];
        local[(size_t) t] = logit < quietLogit ? quietScore : logitScore * std::min ((double) logit, loudestLogit);
        // first and last enclose the frames with a logit above 0; they limit where a path may
        // start and end.
        if (logit > 0.0f)
        {
            if (first < 0)
                first = t;
            last = t;
        }
    }
    // Without a positive logit the whole length is open.
    if (first < 0)
    {
        first = 0;
        last = n - 1;
    }

    // One longest step and a frame more: 37 frames for a period of 25.
    const int64_t window = (int64_t) std::floor (longestStep * period) + 1;
    const int64_t startBy = first + window;

    // One row per frame and one column per step length. A from of -1 marks the first beat of a
    // path, where the walk back stops.
    std::vector<double> score ((size_t) (n * k), minusInfinity);
    std::vector<int32_t> from ((size_t) (n * k), -1);

    for (int64_t t = 0; t < n; ++t)
    {
        const double e = local[(size_t) t];
        for (int64_t j = 0; j < k; ++j)
        {
            const int64_t p = t - lengths[(size_t) j];
            auto& cell = score[(size_t) (t * k + j)];
            auto& back = from[(size_t) (t * k + j)];
            // The step would begin before the first frame, so this beat can only open a path, and
            // only in the start zone.
            if (p < 0)
            {
                cell = t <= startBy ? e : minusInfinity;
                continue;
            }
            double best = minusInfinity;
            int32_t bestFrom = -1;
            for (int64_t i = 0; i < k; ++i)
            {
                const double v = score[(size_t) (p * k + i)] + weight[(size_t) (i * k + j)];
                if (v > best)
                {
                    best = v;
                    bestFrom = (int32_t) i;
                }
            }
            // In the start zone a chain whose total is below 0 is dropped and the path begins
            // afresh, so a quiet lead-in costs nothing. Later a beat must continue a chain, even a
            // losing one; with no reachable predecessor the score stays at minus infinity.
            if (t <= startBy && ! (std::isfinite (best) && best >= 0.0))
                cell = e;
            else
            {
                cell = best + e;
                back = bestFrom;
            }
        }
    }

    // A path may not end more than a window before the last positive frame; otherwise it could
    // stop early to avoid a weak passage.
    const int64_t endFrom = std::max<int64_t> (std::min (last, n - 1) - window, 0);
    double bestEnd = minusInfinity;
    int64_t endT = -1, endK = -1;
    for (int64_t t = endFrom; t < n; ++t)
        for (int64_t j = 0; j < k; ++j)
            if (score[(size_t) (t * k + j)] > bestEnd)
            {
                bestEnd = score[(size_t) (t * k + j)];
                endT = t;
                endK = j;
            }
    if (endT < 0)
        return {};

    std::vector<double> beats;
    for (int64_t t = endT, j = endK;;)
    {
        beats.push_back ((double) t / fps);
        const int32_t previous = from[(size_t) (t * k + j)];
        if (previous < 0)
            break;
        // t must step back by the length in the current column before j changes to the column of
        // the previous beat.
        t -= lengths[(size_t) j];
        j = previous;
    }
    std::reverse (beats.begin(), beats.end());
    return beats;
}

// Slowest tempo first, in beats per minute; 0 and 0 when there is no interval. Medians over
// windows keep one odd interval from setting either end.
std::pair<double, double> tempoRange (const std::vector<double>& beats)
{
    if (beats.size() < 2)
        return { 0.0, 0.0 };

    const auto intervals = (int) beats.size() - 1;
    std::vector<double> gaps;
    for (int i = 0; i < intervals; ++i)
        gaps.push_back (beats[(size_t) i + 1] - beats[(size_t) i]);

    double longest = 0.0, shortest = std::numeric_limits<double>::infinity();
    // Windows of 16 intervals start every 8: 40 intervals give starts 0, 8, 16 and 24.
    for (int start = 0; start < std::max (intervals - 15, 1); start += 8)
    {
        // With fewer than 16 intervals the one window holds those there are.
        const double m = medianOfRange (gaps, start, std::min (start + 16, intervals) - 1);
        longest = std::max (longest, m);
        shortest = std::min (shortest, m);
    }
    // The longest interval gives the lowest tempo: medians of 0.6 s and 0.5 s return 100 and 120.
    return { 60.0 / longest, 60.0 / shortest };
}

// Marks beats far from every strong peak, joins close ones into groups, and widens each group by
// whole bars. Without strong peaks every beat is doubtful and they form one group.
std::vector<Grid::Check> followerChecks (const std::vector<double>& beats, const std::vector<double>& strongPeaks,
                                         int beatsPerBar)
{
    std::vector<int> doubtful;
    for (size_t i = 0; i < beats.size(); ++i)
        if (strongPeaks.empty() || std::abs (nearestTime (strongPeaks, beats[i]) - beats[i]) > doubtfulReach)
            doubtful.push_back ((int) i);

    std::vector<Grid::Check> checks;
    const int last = (int) beats.size() - 1;
    for (size_t g = 0; g < doubtful.size();)
    {
        size_t end = g + 1;
        // Doubtful beats 10, 15 and 30 make two groups: 10 with 15, and 30 alone.
        while (end < doubtful.size() && doubtful[end] - doubtful[end - 1] < doubtGap)
            ++end;

        const int count = (int) (end - g);
        // A lone doubt gets one bar on either side, a group two. In bars of 4 the group 10 to 15
        // covers beats 2 to 23 and the lone 30 covers 26 to 34, as far as the list reaches.
        const int margin = count > 1 ? 2 * beatsPerBar : beatsPerBar;
        Grid::Check check;
        check.from = beats[(size_t) std::max (doubtful[g] - margin, 0)];
        check.to = beats[(size_t) std::min (doubtful[end - 1] + margin, last)];
        check.beats = count;
        check.flag = true;

        // Stretches that overlap or touch become one, with their doubtful beats added up.
        if (! checks.empty() && checks.back().to >= check.from)
        {
            checks.back().to = check.to;
            checks.back().beats += count;
        }
        else
            checks.push_back (check);
        g = end;
    }
    return checks;
}

} // namespace detail

Grid followPeaks (const Frames& frames)
{
    using namespace detail;

    Grid grid;
    auto& beats = grid.beats;
    const auto& logits = frames.beat;
    const auto peaks = pickPeaks (logits);

    const int period = followerPeriod (logits, firstPeriodOf (peaks));
    beats = followPath (logits, period);

    // b refers into the grid, so the beats move in place. Without peaks nearestTime returns the
    // beat itself and nothing changes.
    for (auto& b : beats)
    {
        const double p = nearestTime (peaks, b);
        if (std::abs (p - b) <= snapToPeak)
            b = p;
    }

    if (beats.size() < minBeats)
    {
        grid.notes.push_back ("no drums: too few beats found");
        grid.steady = false;
        beats.clear();
        return grid;
    }

    // Steadiness: how many beats sit on the model's peaks, overall and per 16 beats.
    const auto count = (int) beats.size();
    std::vector<bool> onPeak ((size_t) count, false);
    int on = 0;
    if (! logits.empty())
        for (int i = 0; i < count; ++i)
        {
            const double b = beats[(size_t) i];
            const double p = nearestTime (peaks, b);
            // The limit is wider than the one for moving: a beat 45 ms from a peak keeps its time
            // but is still judged by that peak.
            const double q = std::abs (p - b) <= readPeak ? p : b;
            onPeak[(size_t) i] = peakStrength (q, logits) > onPeakStrength;
            on += onPeak[(size_t) i] ? 1 : 0;
        }

    int steadyWindows = 0;
    // The test for 0 gives a list shorter than 16 beats one shortened window. For 40 beats the
    // starts are 0, 8, 16 and 24, matching the divisor (40 - 16) / 8 + 1 = 4 used below.
    for (int start = 0; start == 0 || start + stretchBeats <= count; start += stretchStep)
    {
        const int end = std::min (start + stretchBeats, count);
        const auto hits = (int) std::count (onPeak.begin() + start, onPeak.begin() + end, true);
        // A full window needs 12 of its 16 beats on peaks.
        steadyWindows += hits >= stretchOnShare * (end - start) ? 1 : 0;
    }

    double onShare = 0.0, steadyShare = 0.0, sure = 0.0;
    // Without peaks all three measures stay 0, so the grid is not steady.
    if (! peaks.empty())
    {
        onShare = (double) on / count;
        steadyShare = (double) steadyWindows / (double) (std::max (count - stretchBeats, 0) / stretchStep + 1);
        sure = median (peakStrengths (peaks, logits));
    }
    grid.steady = count >= minSteadyBeats && sure >= minSure && onShare >= minOnShare && steadyShare >= minSteadyShare;

    const auto [low, high] = tempoRange (beats);
    grid.notes.push_back (printfText ("no drums: followed beat by beat (%.0f-%.0f BPM over 16 beats; %.0f %% of the beats "
                                  "on the model's peaks, %.0f %% of 16-beat stretches steady, its peaks %.0f %% sure)",
                                  low, high, onShare * 100.0, steadyShare * 100.0, sure * 100.0));

    // This comes before the vote, which sorts the beats into bar positions by beatsPerBar.
    grid.beatsPerBar = meterOf (beats, frames.downbeat, &grid.notes);
    voteTheOne (grid, frames.downbeat);

    grid.tempo = beatsTempo (beats, 0);
    grid.notes.push_back (printfText ("bar vote %.0f%% for the chosen 1", grid.oneShare * 100.0));

    std::vector<double> strong;
    // A strength over 0.5 means a logit over 0. Weaker peaks could attract beats above, but they
    // do not clear a beat of doubt.
    if (! logits.empty())
        for (const double p : peaks)
            if (peakStrength (p, logits) > onPeakStrength)
                strong.push_back (p);
    grid.checks = followerChecks (beats, strong, grid.beatsPerBar);
    noteChecks (grid);
    return grid;
}

} // namespace tc
