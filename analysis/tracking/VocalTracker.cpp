#include "analysis/tracking/VocalTracker.h"

#include "analysis/tracking/FirstWord.h"
#include "analysis/tracking/Format.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/audio/Resampler.h"
#include "analysis/audio/StopCheck.h"
#include "analysis/tracking/TrackingPrimitives.h"
#include "analysis/tracking/VocalDetail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace tc::detail
{
namespace
{
constexpr double modelRate = 50.0, onsetRate = 100.0;

double hundredths (double x)
{
    return std::round (x * 100.0) / 100.0;
}

} // namespace

double fold (double bpm) noexcept
{
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return bpm;
    while (bpm < 90.0)
        bpm *= 2.0;
    while (bpm >= 180.0)
        bpm *= 0.5;
    return bpm;
}

double pulseContrast (const std::vector<double>& model, const std::vector<double>& beats, double period)
{
    if (model.empty() || beats.empty())
        return 0.0;
    double sum = 0.0;
    for (double b : beats)
        sum += curveAt (model, modelRate, b) - curveAt (model, modelRate, b + 0.5 * period);
    return sum / (double) beats.size();
}

std::vector<double> tempiToTry (const std::vector<std::pair<double, double>>& candidates)
{
    std::vector<double> tempi;
    const auto add = [&tempi] (double t)
    {
        if (t >= 55.0 && t <= 190.0 && std::find (tempi.begin(), tempi.end(), t) == tempi.end())
            tempi.push_back (t);
    };

    for (size_t i = 0; i < std::min<size_t> (4, candidates.size()); ++i)
        add (hundredths (candidates[i].first));

    if (! candidates.empty())
    {
        const double best = candidates.front().first;
        for (double ratio : { 0.5, 2.0 / 3.0, 0.75, 4.0 / 3.0, 1.5, 2.0 })
            add (hundredths (ratio * best));
    }
    return tempi;
}

std::pair<double, double> refineOnPeaks (const std::vector<double>& peaks, double period, double phase)
{
    // The final fit searched at most 3 % either side: a line that leaves that band was pulled
    // off by a few stray peaks, not by the voice.
    constexpr double closeTo = 0.03;

    for (int pass = 0; pass < 3 && ! peaks.empty() && period > 0.0; ++pass)
    {
        std::vector<double> ks, qs;
        for (double q : peaks)
        {
            const double k = std::round ((q - phase) / period);
            if (std::abs (q - (phase + k * period)) < 0.06)
            {
                ks.push_back (k);
                qs.push_back (q);
            }
        }
        if (ks.size() <= 15)
            break;

        double kMean = 0.0, qMean = 0.0;
        for (size_t i = 0; i < ks.size(); ++i)
        {
            kMean += ks[i];
            qMean += qs[i];
        }
        kMean /= (double) ks.size();
        qMean /= (double) ks.size();

        double sxy = 0.0, sxx = 0.0;
        for (size_t i = 0; i < ks.size(); ++i)
        {
            sxy += (ks[i] - kMean) * (qs[i] - qMean);
            sxx += (ks[i] - kMean) * (ks[i] - kMean);
        }
        const double fitted = sxx > 0.0 ? sxy / sxx : 0.0;
        if (! (fitted > 0.0) || std::abs (fitted / period - 1.0) > closeTo)
            break;

        period = fitted;
        phase = qMean - kMean * period;
    }
    return { period, phase };
}

double stretchesOnGrid (const Curves& curves, const std::vector<double>& beats, double period)
{
    const auto n = (int) beats.size();
    if (n == 0)
        return 0.0;

    const int stretches = (std::max (n, 32) - 32) / 16 + 1;
    int onGrid = 0;
    for (int s = 0; s < stretches; ++s)
    {
        const int from = 16 * s, to = std::min (16 * s + 32, n);
        double best = -1e9, bestOffset = 0.0;
        for (int j = 0; j <= 40; ++j)
        {
            const double offset = -0.25 * period + j * period / 80.0;
            double score = 0.0;
            for (int b = from; b < to; ++b)
            {
                const double t = beats[(size_t) b] + offset;
                score += curveAt (curves.model, modelRate, t) + curveAt (curves.onset, onsetRate, t);
            }
            score /= (double) (to - from);
            if (score > best)
            {
                best = score;
                bestOffset = offset;
            }
        }
        if (std::abs (bestOffset) <= std::max (0.08 * period, 0.03))
            ++onGrid;
    }
    return (double) onGrid / (double) stretches;
}

Verdict judgeGrid (double contrast, double share) noexcept
{
    Verdict v;
    v.steady = contrast >= 0.04 || share >= 0.6;
    v.loose = v.steady && contrast < 0.08 && share < 0.6;
    return v;
}

double fractionalBeat (const std::vector<double>& beats, double t)
{
    if (beats.empty())
        return 0.0;
    const auto later = std::upper_bound (beats.begin(), beats.end(), t);
    if (later == beats.begin())
        return 0.0;
    // A time on the last beat has no later beat to interpolate towards.
    if (later == beats.end())
        return (double) (beats.size() - 1);

    const auto j = (size_t) (later - beats.begin());
    const double gap = beats[j] - beats[j - 1];
    return (double) (j - 1) + (gap > 0.0 ? (t - beats[j - 1]) / gap : 0.0);
}

OneVote voteVocalOne (const std::vector<double>& beats, const std::vector<double>& barSums,
                      const std::vector<double>& starts)
{
    std::array<double, 4> sums {};
    for (size_t r = 0; r < std::min<size_t> (4, barSums.size()); ++r)
        sums[r] = barSums[r];

    std::array<double, 4> counts {};
    if (! beats.empty())
        for (double e : starts)
        {
            if (e < beats.front() || e > beats.back())
                continue;
            const double x = fractionalBeat (beats, e);
            for (int r = 0; r < 4; ++r)
            {
                double m = std::fmod (x - r, 4.0);
                if (m < 0.0)
                    m += 4.0;
                if (m < 0.75 || m >= 3.0)
                    counts[(size_t) r] += 1.0;
            }
        }

    double sb = sums[0] + sums[1] + sums[2] + sums[3];
    if (! (sb > 1e-9))
        sb = 1e-9;
    const double se = counts[0] + counts[1] + counts[2] + counts[3];

    std::array<double, 4> score {};
    for (size_t r = 0; r < 4; ++r)
        score[r] = se > 0.0 ? 0.5 * sums[r] / sb + 0.5 * counts[r] / se : sums[r] / sb;

    OneVote vote;
    vote.one = (int) (std::max_element (score.begin(), score.end()) - score.begin());
    const double total = score[0] + score[1] + score[2] + score[3];
    vote.share = score[(size_t) vote.one] / std::max (total, 1e-9);

    auto sorted = score;
    std::sort (sorted.begin(), sorted.end(), std::greater<>());
    vote.ratio = sorted[1] > 0.0 ? sorted[0] / sorted[1] : 9.9;
    return vote;
}

} // namespace tc::detail

namespace tc
{

Grid trackVocal (const std::vector<float>& mono, double sampleRate, const Frames& frames, double fileTempo)
{
    using detail::fold;
    using detail::format;

    Grid grid;
    grid.kind = Grid::vocal;

    const bool hasAudio = sampleRate > 0.0 && std::isfinite (sampleRate);
    Curves curves;
    curves.model = detail::logistic (frames.beat);
    if (hasAudio)
        curves.onset = detail::onsetCurve (mono, sampleRate);
    const auto downbeat = detail::logistic (frames.downbeat);
    const double duration = hasAudio ? (double) mono.size() / sampleRate : 0.0;

    // One constant tempo: the candidates and their relatives, each fitted, folded and read
    // for how much the model hears on the beat rather than between.
    double ownTempo = 0.0, bestRepeat = -1.0, tolerance = 0.01;
    const auto candidates = tempoCandidates (curves);
    if (! candidates.empty())
    {
        struct Reading
        {
            double contrast, bpm;
        };
        std::map<double, Reading> byKey;
        for (double t : detail::tempiToTry (candidates))
        {
            detail::checkStop();
            const auto [period, phase] = fitGrid (curves, duration, t, 0.015, 21, 32);
            if (! (period > 0.0))
                continue;
            std::vector<double> beats;
            for (int k = 0; phase + k * period < duration; ++k)
                beats.push_back (phase + k * period);
            const double c = detail::pulseContrast (curves.model, beats, period);
            const double bpm = 60.0 / period;
            const double key = std::round (fold (bpm));
            const auto found = byKey.find (key);
            if (found == byKey.end())
                byKey.emplace (key, Reading { c, bpm });
            else if (c > found->second.contrast)
                found->second = { c, bpm };
        }

        std::vector<Reading> readings;
        for (const auto& entry : byKey)
            readings.push_back (entry.second);
        std::stable_sort (readings.begin(), readings.end(),
                          [] (const Reading& a, const Reading& b) { return a.contrast > b.contrast; });

        if (! readings.empty())
        {
            // The voice repeats its bar: among the readings with some pulse, the one whose
            // downbeats repeat best leads.
            std::string repeats;
            size_t best = 0;
            for (size_t i = 0; i < readings.size(); ++i)
            {
                if (i > 0 && ! (readings[i].contrast > 0.0))
                    continue;
                const double rep = barRepeat (downbeat, fold (readings[i].bpm));
                repeats += format ("%s%.1f %.2f", repeats.empty() ? "" : ", ", fold (readings[i].bpm), rep);
                if (rep > bestRepeat + 1e-9)
                {
                    bestRepeat = rep;
                    best = i;
                }
            }
            if (best != 0)
                std::swap (readings[0], readings[best]);
            grid.notes.push_back ("bar repeat: " + repeats);

            ownTempo = fold (readings[0].bpm);
            std::string others;
            for (size_t i = 1; i < std::min<size_t> (3, readings.size()); ++i)
                others += format ("%s%.1f (%+.2f)", others.empty() ? "" : ", ", fold (readings[i].bpm),
                                  readings[i].contrast);
            grid.notes.push_back (format ("tempo %.1f (beat contrast %+.2f; other readings %s)", ownTempo,
                                          readings[0].contrast, others.c_str()));
        }
    }

    double tempo = ownTempo;
    if (fileTempo > 0.0 && std::isfinite (fileTempo))
    {
        const double fileRepeat = barRepeat (downbeat, fold (fileTempo));
        if (ownTempo <= 0.0 || std::abs (fold (ownTempo) / fold (fileTempo) - 1.0) < 0.03 || fileRepeat >= bestRepeat)
        {
            grid.notes.push_back (format ("tempo from the file name: %g (fine-tuned within 3 %%)", fileTempo));
            tempo = fileTempo;
            tolerance = 0.03;
        }
        else
        {
            grid.notes.push_back (format ("the file name says %g, but the vocal repeats its bar at %.1f (%.2f vs %.2f)",
                                          fileTempo, ownTempo, bestRepeat, fileRepeat));
        }
    }

    if (! (tempo > 0.0))
    {
        grid.steady = false;
        grid.notes.push_back ("no tempo found");
        return grid;
    }

    auto [period, phase] = fitGrid (curves, duration, tempo, tolerance, 61, 48);
    std::tie (period, phase) = detail::refineOnPeaks (detail::pickPeaks (frames.beat), period, phase);

    const double phase0 = std::fmod (std::fmod (phase, period) + period, period);
    for (double t = phase0; t < duration; t += period)
        grid.beats.push_back (t);

    if (grid.beats.size() < 8)
    {
        grid.steady = false;
        grid.notes.push_back ("too short");
        return grid;
    }

    grid.tempo = 60.0 / period;
    const double c = detail::pulseContrast (curves.model, grid.beats, period);
    const double share = detail::stretchesOnGrid (curves, grid.beats, period);

    const auto verdict = detail::judgeGrid (c, share);
    grid.steady = verdict.steady;
    grid.loose = verdict.loose;
    grid.notes.push_back (format ("constant grid %.2f BPM; pulse contrast %+.2f, %.0f%% of 32-beat stretches stay on it%s",
                                  grid.tempo, c, share * 100.0,
                                  ! grid.steady ? " -> no steady beat (speech or free time)"
                                  : grid.loose  ? " -> loose timing: parts will drift"
                                                : ""));

    const auto barSums = detail::barScores (grid.beats, frames.downbeat, 4);
    const auto x8 = resample (mono.data(), hasAudio ? (int) mono.size() : 0, sampleRate, 8000.0);
    const auto voice = findFirstWord (x8, period);
    grid.firstWord = voice.firstWord;

    const auto vote = detail::voteVocalOne (grid.beats, barSums, voice.starts);
    grid.one = vote.one;
    grid.oneShare = vote.share;
    grid.oneRatio = vote.ratio;

    const auto threeSums = detail::barScores (grid.beats, frames.downbeat, 3);
    grid.otherOne = threeSums.size() >= 2
                        ? (int) (std::max_element (threeSums.begin(), threeSums.end()) - threeSums.begin())
                        : 0;
    grid.notes.push_back (format ("the 1: vote %.0f%%, %.1fx the next bar position", grid.oneShare * 100.0, grid.oneRatio));

    if (! grid.steady)
        grid.kind = Grid::speech;
    return grid;
}

} // namespace tc
