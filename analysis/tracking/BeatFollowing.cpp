#include "analysis/tracking/BeatFollowing.h"

#include "analysis/tracking/Attacks.h"
#include "analysis/tracking/Format.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tc::detail
{
namespace
{
/** The beats one walk from the start peak meets, in walking order. */
std::vector<double> walk (const std::vector<double>& peaks, const std::vector<double>& strengths, int start,
                          double period, double tolerance, int direction, std::vector<double>& filled)
{
    const double lower = peaks.front() - period / 2.0, upper = peaks.back() + period / 2.0;
    double p = period, prev = peaks[(size_t) start], pred = prev + direction * period;
    std::vector<double> beats;

    while (lower <= pred && pred <= upper)
    {
        int best = -1;
        double bestCost = 1e9;
        for (auto it = std::lower_bound (peaks.begin(), peaks.end(), pred - 0.3 * p);
             it != peaks.end() && *it <= pred + 0.3 * p; ++it)
        {
            const int c = (int) (it - peaks.begin());
            const double z = (*it - pred) / p;
            const double cost = 8.0 * z * z - strengths[(size_t) c];
            if (cost < bestCost)
            {
                bestCost = cost;
                best = c;
            }
        }

        double h = pred;
        if (best >= 0)
            h = peaks[(size_t) best];
        else
            filled.push_back (pred);

        p = std::clamp (0.8 * p + 0.2 * std::abs (h - prev), (1.0 - tolerance) * period, (1.0 + tolerance) * period);
        beats.push_back (h);
        prev = h;
        pred = h + direction * p;
    }
    return beats;
}

std::string filledPlaces (std::vector<double> filled, double period)
{
    std::sort (filled.begin(), filled.end());
    std::vector<std::pair<double, double>> runs;
    for (auto t : filled)
    {
        if (runs.empty() || t - runs.back().second > 4.0 * period)
            runs.emplace_back (t, t);
        runs.back().second = t;
    }

    std::string list;
    for (size_t r = 0; r < runs.size() && r < 6; ++r)
    {
        if (r > 0)
            list += ", ";
        const auto [first, last] = runs[r];
        list += last - first < 1.0 ? format ("%.0fs", first) : format ("%.0f-%.0fs", first, last);
    }
    return format ("filled %d missed beat(s) at %s%s", (int) filled.size(), list.c_str(), runs.size() >= 7 ? " ..." : "");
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
    const double P = median (gaps);
    if (! (P > 0.0)) // duplicate peaks only: nothing to walk with
        return peaks;

    int start = 0;
    if (gaps.size() >= 8)
    {
        double bestDeviation = 1e9;
        for (size_t d = 0; d + 8 <= gaps.size(); ++d)
        {
            double deviation = 0.0;
            for (size_t g = d; g < d + 8; ++g)
                deviation = std::max (deviation, std::abs (gaps[g] / P - 1.0));
            if (deviation < bestDeviation)
            {
                bestDeviation = deviation;
                start = (int) d;
            }
        }
    }

    std::vector<double> filled;
    const auto forward = walk (peaks, strengths, start, P, tolerance, +1, filled);
    const auto backward = walk (peaks, strengths, start, P, tolerance, -1, filled);

    std::vector<double> beats (backward.rbegin(), backward.rend());
    beats.push_back (peaks[(size_t) start]);
    beats.insert (beats.end(), forward.begin(), forward.end());

    if (! filled.empty())
        notes.push_back (filledPlaces (filled, P));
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
    const double M = median (iv);
    if (! (M > 0.0)) // duplicate beats: no main interval to measure against
        return {};

    std::vector<bool> stray ((size_t) n), off ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const int lo = std::max (i - 8, 0), hi = std::min (i + 8, n - 1) - 1;
        const double deviation = lo <= hi ? std::abs (medianOfRange (iv, lo, hi) / M - 1.0) : 1.0;
        stray[(size_t) i] = deviation > 0.12;
        off[(size_t) i] = deviation > 0.04;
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
        if (j - i >= 15)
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

std::vector<double> carryMainGrid (std::vector<double> beats, const Attacks& attacks, std::vector<std::string>& notes)
{
    const auto runs = strayRuns (beats);
    if (runs.empty())
        return beats;

    std::vector<double> iv;
    for (size_t i = 1; i < beats.size(); ++i)
        iv.push_back (beats[i] - beats[i - 1]);
    const double M = median (iv);

    const auto& onset = attacks.onsetCurve();
    const auto lagsOf = [] (double period, int& lo, int& hi)
    {
        lo = (int) std::floor (0.94 * period * 100.0);
        hi = (int) std::ceil (1.06 * period * 100.0);
    };

    // Runs are disjoint and taken from the last, so earlier indices stay valid.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    {
        const int n = (int) beats.size();
        const int first = run->first, last = run->last;

        std::vector<double> core;
        for (int i = run->coreFirst; i < run->coreLast; ++i)
            core.push_back (beats[(size_t) i + 1] - beats[(size_t) i]);
        const double R = median (core);
        if (! (R > 0.0))
            continue;

        const int f0 = std::max (0, (int) std::floor (100.0 * beats[(size_t) run->coreFirst]));
        const int f1 = std::min ((int) onset.size(), std::max (0, (int) std::floor (100.0 * beats[(size_t) run->coreLast])));
        if (f1 <= f0)
            continue;
        const std::vector<double> segment (onset.begin() + f0, onset.begin() + f1);

        int lo, hi, lagStar = 0;
        lagsOf (4.0 * M, lo, hi);
        const double mainBar = repetitionScore (segment, lo, hi, &lagStar);
        lagsOf (M, lo, hi);
        const double mainBeat = repetitionScore (segment, lo, hi, nullptr);
        lagsOf (4.0 * R, lo, hi);
        const double runBar = repetitionScore (segment, lo, hi, nullptr);
        lagsOf (R, lo, hi);
        const double runBeat = repetitionScore (segment, lo, hi, nullptr);
        if (std::min ({ mainBar, mainBeat, runBar, runBeat }) < -1.0)
            continue;

        const double mainScore = mainBar + mainBeat, runScore = runBar + runBeat;
        if (mainScore < 0.3 || mainScore < runScore + 0.15 || lagStar <= 0)
            continue;

        const double Pn = lagStar / 100.0 / 4.0;

        std::vector<double> phases;
        if (last + 1 < n)
            for (int k = last + 1; k < std::min (last + 33, n); ++k)
                phases.push_back (beats[(size_t) k] - k * Pn);
        else
            for (int k = std::max (first - 32, 0); k < first; ++k)
                phases.push_back (beats[(size_t) k] - k * Pn);
        if (phases.size() < 8)
            continue;
        const double O = median (phases);

        std::vector<double> fresh;
        if (first == 0)
        {
            for (auto k = (int64_t) std::ceil ((beats[0] - Pn / 2.0 - O) / Pn);; ++k)
            {
                const double t = O + (double) k * Pn;
                if (t >= beats[(size_t) last + 1] - Pn / 2.0)
                    break;
                fresh.push_back (t);
            }
        }
        else if (last == n - 1)
        {
            const auto k = (int64_t) std::floor ((beats[(size_t) first - 1] - O) / Pn + 0.5);
            for (int64_t j = k + 1;; ++j)
            {
                const double t = O + (double) j * Pn;
                if (t > beats[(size_t) n - 1] + Pn / 2.0)
                    break;
                fresh.push_back (t);
            }
        }
        else
        {
            const double span = beats[(size_t) last + 1] - beats[(size_t) first - 1];
            const int c = (int) std::floor (span / Pn + 0.5);
            for (int j = 1; c >= 2 && j < c; ++j)
                fresh.push_back (beats[(size_t) first - 1] + j * span / c);
        }

        notes.push_back (format ("%.0f-%.0fs: %d beats at %.0f BPM, but the music repeats in bars and beats of %.2f BPM "
                                 "(%.2f against %.2f): carried that grid through (%d beats)",
                                 beats[(size_t) first], beats[(size_t) last], run->coreLast - run->coreFirst + 1,
                                 60.0 / R, 60.0 / Pn, mainScore, runScore, (int) fresh.size()));

        beats.erase (beats.begin() + first, beats.begin() + last + 1);
        beats.insert (beats.begin() + first, fresh.begin(), fresh.end());
    }
    return beats;
}

} // namespace tc::detail
