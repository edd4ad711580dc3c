#include "analysis/tracking/BeatFollowing.h"

#include "analysis/tracking/Attacks.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tc::detail
{
namespace
{
// A walk looks for a peak within 30 % of its period of the predicted time, weighing the
// miss (8 times its square, in periods) against the peak's strength; its period follows
// each step by a fifth.
constexpr double searchReach = 0.3, missWeight = 8.0, periodKeep = 0.8, periodFollow = 0.2;
// The walk starts in the most even stretch of 8 gaps.
constexpr size_t evenGaps = 8;
// Filled beats more than 4 periods apart are listed apart, at most 6 places.
constexpr double fillRunGap = 4.0;
constexpr size_t listedPlaces = 6;

// Stray runs: 16 or more beats whose local interval (over 8 either side) is 12 % off the
// main one, widened over the neighbours 4 % off it.
constexpr int strayReach = 8, minStrayRun = 15;
constexpr double strayOff = 0.12, widenOff = 0.04;
// The repetition lags: within 6 % of a bar (of four beats) or a beat, in onset frames
// (100 per second).
constexpr double shortestLag = 0.94, longestLag = 1.06, onsetFrames = 100.0, barBeats = 4.0;
// The main grid is carried when the music repeats in its bars and beats (0.3 in all) and
// clearly better (by 0.15) than in the run's own; its phase comes from 32 beats (at least
// 8) on the side that has them.
constexpr double minMainScore = 0.3, mainLead = 0.15;
constexpr int phaseBeats = 32;
constexpr size_t minPhaseBeats = 8;

/** A walk from the start peak, one period at a time in one direction. */
struct Walk
{
    int start = 0;          // index of the peak it starts from
    double period = 0.0;    // seconds
    double tolerance = 0.0; // how far the period may drift, as a share of it
    int direction = 1;      // +1 forward, -1 backward
};

/** The beats one walk meets, in walking order; the times it filled for lack of a peak go
    to filled. */
std::vector<double> walk (const std::vector<double>& peaks, const std::vector<double>& strengths, const Walk& how,
                          std::vector<double>& filled)
{
    const double period = how.period;
    const double lower = peaks.front() - period / 2.0, upper = peaks.back() + period / 2.0;
    double current = period, previous = peaks[(size_t) how.start], predicted = previous + how.direction * period;
    std::vector<double> beats;

    while (lower <= predicted && predicted <= upper)
    {
        int best = -1;
        double bestCost = 1e9;
        for (auto it = std::lower_bound (peaks.begin(), peaks.end(), predicted - searchReach * current);
             it != peaks.end() && *it <= predicted + searchReach * current; ++it)
        {
            const int peak = (int) (it - peaks.begin());
            const double miss = (*it - predicted) / current;
            const double cost = missWeight * miss * miss - strengths[(size_t) peak];
            if (cost < bestCost)
            {
                bestCost = cost;
                best = peak;
            }
        }

        double beat = predicted;
        if (best >= 0)
            beat = peaks[(size_t) best];
        else
            filled.push_back (predicted);

        current = std::clamp (periodKeep * current + periodFollow * std::abs (beat - previous),
                              (1.0 - how.tolerance) * period, (1.0 + how.tolerance) * period);
        beats.push_back (beat);
        previous = beat;
        predicted = beat + how.direction * current;
    }
    return beats;
}

std::string filledPlaces (std::vector<double> filled, double period)
{
    std::sort (filled.begin(), filled.end());
    std::vector<std::pair<double, double>> runs;
    for (auto t : filled)
    {
        if (runs.empty() || t - runs.back().second > fillRunGap * period)
            runs.emplace_back (t, t);
        runs.back().second = t;
    }

    std::string list;
    for (size_t r = 0; r < runs.size() && r < listedPlaces; ++r)
    {
        if (r > 0)
            list += ", ";
        const auto [first, last] = runs[r];
        list += last - first < 1.0 ? printfText ("%.0fs", first) : printfText ("%.0f-%.0fs", first, last);
    }
    return printfText ("filled %d missed beat(s) at %s%s", (int) filled.size(), list.c_str(), runs.size() > listedPlaces ? " ..." : "");
}
} // namespace

std::vector<double> follow (const std::vector<double>& peaks, const std::vector<float>& beatLogits,
                            std::vector<std::string>& notes, double tolerance)
{
    if (peaks.size() < 2)
        return peaks;

    const auto strengths = peakStrengths (peaks, beatLogits);

    std::vector<double> gaps;
    for (size_t i = 1; i < peaks.size(); ++i)
        gaps.push_back (peaks[i] - peaks[i - 1]);
    const double period = median (gaps);
    if (! (period > 0.0)) // duplicate peaks only: nothing to walk with
        return peaks;

    int start = 0;
    if (gaps.size() >= evenGaps)
    {
        double bestDeviation = 1e9;
        for (size_t d = 0; d + evenGaps <= gaps.size(); ++d)
        {
            double deviation = 0.0;
            for (size_t g = d; g < d + evenGaps; ++g)
                deviation = std::max (deviation, std::abs (gaps[g] / period - 1.0));
            if (deviation < bestDeviation)
            {
                bestDeviation = deviation;
                start = (int) d;
            }
        }
    }

    std::vector<double> filled;
    const auto forward = walk (peaks, strengths, { start, period, tolerance, +1 }, filled);
    const auto backward = walk (peaks, strengths, { start, period, tolerance, -1 }, filled);

    std::vector<double> beats (backward.rbegin(), backward.rend());
    beats.push_back (peaks[(size_t) start]);
    beats.insert (beats.end(), forward.begin(), forward.end());

    if (! filled.empty())
        notes.push_back (filledPlaces (filled, period));
    return beats;
}

std::vector<Run> strayRuns (const std::vector<double>& beats)
{
    const int n = (int) beats.size();
    if (n < 3)
        return {};

    std::vector<double> iv ((size_t) (n - 1));
    for (int i = 0; i + 1 < n; ++i)
        iv[(size_t) i] = beats[(size_t) i + 1] - beats[(size_t) i];
    const double mainInterval = median (iv);
    if (! (mainInterval > 0.0)) // duplicate beats: no main interval to measure against
        return {};

    std::vector<bool> stray ((size_t) n), off ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const int lo = std::max (i - strayReach, 0), hi = std::min (i + strayReach, n - 1) - 1;
        const double deviation = lo <= hi ? std::abs (medianOfRange (iv, lo, hi) / mainInterval - 1.0) : 1.0;
        stray[(size_t) i] = deviation > strayOff;
        off[(size_t) i] = deviation > widenOff;
    }

    std::vector<Run> runs;
    for (int i = 0; i < n;)
    {
        if (! stray[(size_t) i])
        {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && stray[(size_t) j + 1])
            ++j;
        if (j - i >= minStrayRun)
        {
            Run run { i, j, i, j };
            while (run.first > 0 && off[(size_t) run.first - 1])
                --run.first;
            while (run.last < n - 1 && off[(size_t) run.last + 1])
                ++run.last;

            // Overlapping widened runs become one, so no beat is replaced twice.
            if (! runs.empty() && run.first <= runs.back().last)
            {
                auto& prev = runs.back();
                prev.last = std::max (prev.last, run.last);
                prev.coreLast = std::max (prev.coreLast, run.coreLast);
            }
            else
            {
                runs.push_back (run);
            }
        }
        i = j + 1;
    }
    return runs;
}

double repetitionScore (const std::vector<double>& segment, int lo, int hi, int* lagAtBest)
{
    if (lagAtBest != nullptr)
        *lagAtBest = 0;
    if (lo > hi)
        return -1.0;
    if (lo <= 0)
        return -9.0;

    const int length = (int) segment.size();
    if (3 * (int64_t) hi > length)
        return -9.0;

    double mean = 0.0;
    for (auto v : segment)
        mean += v;
    mean /= std::max (length, 1);
    std::vector<double> x (segment.size());
    double energy = 1e-12;
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = segment[i] - mean;
        energy += x[i] * x[i];
    }

    double best = -1.0;
    for (int L = lo; L <= hi; ++L)
    {
        double r = 0.0;
        for (int i = 0; i + L < length; ++i)
            r += x[(size_t) i] * x[(size_t) (i + L)];
        r /= energy;
        if (r > best)
        {
            best = r;
            if (lagAtBest != nullptr)
                *lagAtBest = L;
        }
    }
    return best;
}

namespace
{
/** How the music of a stray run repeats: in the main grid's bars and beats, and in the
    run's own. */
struct Repeats
{
    double mainScore = 0.0, runScore = 0.0;
    int barLag = 0; // onset frames of the main bar's best lag
};

// The repeats of the onset segment at the main grid's and the run's bars and beats; none
// when a score could not be read.
std::optional<Repeats> repeatsOf (const std::vector<double>& segment, double mainPeriod, double runPeriod)
{
    const auto lagsOf = [] (double period, int& lo, int& hi)
    {
        lo = (int) std::floor (shortestLag * period * onsetFrames);
        hi = (int) std::ceil (longestLag * period * onsetFrames);
    };

    int lo, hi, barLag = 0;
    lagsOf (barBeats * mainPeriod, lo, hi);
    const double mainBar = repetitionScore (segment, lo, hi, &barLag);
    lagsOf (mainPeriod, lo, hi);
    const double mainBeat = repetitionScore (segment, lo, hi, nullptr);
    lagsOf (barBeats * runPeriod, lo, hi);
    const double runBar = repetitionScore (segment, lo, hi, nullptr);
    lagsOf (runPeriod, lo, hi);
    const double runBeat = repetitionScore (segment, lo, hi, nullptr);
    if (std::min ({ mainBar, mainBeat, runBar, runBeat }) < -1.0)
        return std::nullopt;
    return Repeats { mainBar + mainBeat, runBar + runBeat, barLag };
}

// The main grid's phase at beat 0, from the beats after the run (before it at the end).
std::optional<double> phaseBeside (const std::vector<double>& beats, int first, int last, double period)
{
    const int n = (int) beats.size();
    std::vector<double> phases;
    if (last + 1 < n)
        for (int k = last + 1; k < std::min (last + phaseBeats + 1, n); ++k)
            phases.push_back (beats[(size_t) k] - k * period);
    else
        for (int k = std::max (first - phaseBeats, 0); k < first; ++k)
            phases.push_back (beats[(size_t) k] - k * period);
    if (phases.size() < minPhaseBeats)
        return std::nullopt;
    return median (phases);
}

// The main grid's beats in place of beats first..last: carried from the side that holds,
// or spread evenly between the beats around the run.
std::vector<double> mainGridAcross (const std::vector<double>& beats, int first, int last, double period, double phase)
{
    const int n = (int) beats.size();
    std::vector<double> fresh;
    if (first == 0)
    {
        for (auto k = (int64_t) std::ceil ((beats[0] - period / 2.0 - phase) / period);; ++k)
        {
            const double t = phase + (double) k * period;
            if (t >= beats[(size_t) last + 1] - period / 2.0)
                break;
            fresh.push_back (t);
        }
    }
    else if (last == n - 1)
    {
        const auto k = (int64_t) std::floor ((beats[(size_t) first - 1] - phase) / period + 0.5);
        for (int64_t j = k + 1;; ++j)
        {
            const double t = phase + (double) j * period;
            if (t > beats[(size_t) n - 1] + period / 2.0)
                break;
            fresh.push_back (t);
        }
    }
    else
    {
        const double span = beats[(size_t) last + 1] - beats[(size_t) first - 1];
        const int count = (int) std::floor (span / period + 0.5);
        for (int j = 1; count >= 2 && j < count; ++j)
            fresh.push_back (beats[(size_t) first - 1] + j * span / count);
    }
    return fresh;
}
} // namespace

std::vector<double> carryMainGrid (std::vector<double> beats, const Attacks& attacks, std::vector<std::string>& notes)
{
    const auto runs = strayRuns (beats);
    if (runs.empty())
        return beats;

    std::vector<double> iv;
    for (size_t i = 1; i < beats.size(); ++i)
        iv.push_back (beats[i] - beats[i - 1]);
    const double mainPeriod = median (iv);
    const auto& onset = attacks.onsetCurve();

    // Runs are disjoint and taken from the last, so earlier indices stay valid.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    {
        const int first = run->first, last = run->last;

        std::vector<double> core;
        for (int i = run->coreFirst; i < run->coreLast; ++i)
            core.push_back (beats[(size_t) i + 1] - beats[(size_t) i]);
        const double runPeriod = median (core);
        if (! (runPeriod > 0.0))
            continue;

        const int fromFrame = std::max (0, (int) std::floor (onsetFrames * beats[(size_t) run->coreFirst]));
        const int toFrame = std::min ((int) onset.size(),
                                      std::max (0, (int) std::floor (onsetFrames * beats[(size_t) run->coreLast])));
        if (toFrame <= fromFrame)
            continue;
        const std::vector<double> segment (onset.begin() + fromFrame, onset.begin() + toFrame);

        const auto repeats = repeatsOf (segment, mainPeriod, runPeriod);
        if (! repeats || repeats->mainScore < minMainScore || repeats->mainScore < repeats->runScore + mainLead
            || repeats->barLag <= 0)
            continue;

        const double period = repeats->barLag / onsetFrames / barBeats;
        const auto phase = phaseBeside (beats, first, last, period);
        if (! phase)
            continue;
        const auto fresh = mainGridAcross (beats, first, last, period, *phase);

        notes.push_back (printfText ("%.0f-%.0fs: %d beats at %.0f BPM, but the music repeats in bars and beats of %.2f BPM "
                                 "(%.2f against %.2f): carried that grid through (%d beats)",
                                 beats[(size_t) first], beats[(size_t) last], run->coreLast - run->coreFirst + 1,
                                 60.0 / runPeriod, 60.0 / period, repeats->mainScore, repeats->runScore,
                                 (int) fresh.size()));

        beats.erase (beats.begin() + first, beats.begin() + last + 1);
        beats.insert (beats.begin() + first, fresh.begin(), fresh.end());
    }
    return beats;
}

} // namespace tc::detail
