#include "analysis/tracking/VocalTracker.h"

#include "analysis/tracking/Attacks.h"
#include "analysis/tracking/FirstWord.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/ModelStrengths.h"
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

// Tempi fold into one octave, 90 to 180 BPM, where a voice's beat is usually felt.
constexpr double foldLow = 90.0, foldHigh = 180.0;
// The tempi tried: the best four candidates and the best one's simple relatives, as far
// as a voice can be sung to.
constexpr size_t candidatesTried = 4;
constexpr double slowestTried = 55.0, fastestTried = 190.0;
// Refining on the peaks: those within 60 ms of a grid point, more than 15 of them, in up
// to three passes.
constexpr double refineReach = 0.06;
constexpr size_t minRefinePeaks = 15;
constexpr int refinePasses = 3;
// The stretches that stay on the grid: 32 beats every 16, offsets tried over half a beat
// in 80ths, on the grid within 8 % of a period or 30 ms.
constexpr int stretchBeats = 32, stretchStep = 16, offsetSteps = 40;
constexpr double offsetRange = 0.25, offsetDivisions = 80.0, onGridShare = 0.08, onGridSeconds = 0.03;
// The verdict: a pulse contrast of 0.04, or 60 % of the stretches on the grid, make it
// steady; without 0.08 of contrast or those stretches it is loose.
constexpr double steadyContrast = 0.04, steadyShare = 0.6, tightContrast = 0.08;
// A phrase start counts for a bar position from a beat before it to three quarters of a
// beat after.
constexpr double startAfter = 0.75, startBefore = 3.0;

double hundredths (double x)
{
    return std::round (x * 100.0) / 100.0;
}

} // namespace

double fold (double bpm) noexcept
{
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return bpm;
    while (bpm < foldLow)
        bpm *= 2.0;
    while (bpm >= foldHigh)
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
        if (t >= slowestTried && t <= fastestTried && std::find (tempi.begin(), tempi.end(), t) == tempi.end())
            tempi.push_back (t);
    };

    for (size_t i = 0; i < std::min (candidatesTried, candidates.size()); ++i)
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

    for (int pass = 0; pass < refinePasses && ! peaks.empty() && period > 0.0; ++pass)
    {
        std::vector<double> ks, qs;
        for (double q : peaks)
        {
            const double k = std::round ((q - phase) / period);
            if (std::abs (q - (phase + k * period)) < refineReach)
            {
                ks.push_back (k);
                qs.push_back (q);
            }
        }
        if (ks.size() <= minRefinePeaks)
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

    const int stretches = (std::max (n, stretchBeats) - stretchBeats) / stretchStep + 1;
    int onGrid = 0;
    for (int s = 0; s < stretches; ++s)
    {
        const int from = stretchStep * s, to = std::min (stretchStep * s + stretchBeats, n);
        double best = -1e9, bestOffset = 0.0;
        for (int j = 0; j <= offsetSteps; ++j)
        {
            const double offset = -offsetRange * period + j * period / offsetDivisions;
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
        if (std::abs (bestOffset) <= std::max (onGridShare * period, onGridSeconds))
            ++onGrid;
    }
    return (double) onGrid / (double) stretches;
}

Verdict judgeGrid (double contrast, double share) noexcept
{
    Verdict v;
    v.steady = contrast >= steadyContrast || share >= steadyShare;
    v.loose = v.steady && contrast < tightContrast && share < steadyShare;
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
                if (m < startAfter || m >= startBefore)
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
namespace
{
using detail::fold;

// A try near a candidate tempo: 1.5 % either side in 21 tempi, 32 phases.
constexpr GridSearch tryAround { 0.0, 0.015, 21, 32 };
// The final fit, finer: 61 tempi, 48 phases, within 1 % of the own tempo or 3 % of the
// file name's, which may be rounded.
constexpr int finalTempoSteps = 61, finalPhaseSteps = 48;
constexpr double ownTolerance = 0.01, fileTolerance = 0.03;
// A file tempo within 3 % of the own (folded) one is the same tempo.
constexpr double sameTempo = 0.03;
// Bar repeats closer than this are a tie: the better contrast keeps the lead.
constexpr double repeatTie = 1e-9;
// Under 8 beats there is no grid to judge.
constexpr size_t minBeats = 8;
// The first word is searched at 8 kHz: a voice's onset needs no more.
constexpr double firstWordRate = 8000.0;

/** The tempo the recording itself gives, with how well its bar repeats. */
struct OwnTempo
{
    double bpm = 0.0;         // 0 when none was found
    double barRepeat = -1.0;
};

/** One tried tempo: how much more the model hears on its beats than between them. */
struct Reading
{
    double contrast, bpm;
};

// The tempi to try, each fitted and read for its contrast; one reading per folded tempo
// (the best), by contrast, best first.
std::vector<Reading> readTempi (const Curves& curves, double duration,
                                const std::vector<std::pair<double, double>>& candidates,
                                const detail::Attacks& attacks)
{
    std::map<double, Reading> byKey;
    for (double t : detail::tempiToTry (candidates))
    {
        if (attacks.stopRequested())
            return {};
        auto search = tryAround;
        search.bpm = t;
        const auto [period, phase] = fitGrid (curves, duration, search);
        if (! (period > 0.0))
            continue;
        std::vector<double> beats;
        for (int k = 0; phase + k * period < duration; ++k)
            beats.push_back (phase + k * period);
        const double contrast = detail::pulseContrast (curves.model, beats, period);
        const double bpm = 60.0 / period;
        const double key = std::round (fold (bpm));
        const auto found = byKey.find (key);
        if (found == byKey.end())
            byKey.emplace (key, Reading { contrast, bpm });
        else if (contrast > found->second.contrast)
            found->second = { contrast, bpm };
    }

    std::vector<Reading> readings;
    for (const auto& entry : byKey)
        readings.push_back (entry.second);
    std::stable_sort (readings.begin(), readings.end(),
                      [] (const Reading& a, const Reading& b) { return a.contrast > b.contrast; });
    return readings;
}

// One constant tempo: the candidates and their relatives, each fitted, folded and read
// for how much the model hears on the beat rather than between.
OwnTempo ownTempo (const Curves& curves, const std::vector<double>& downbeat, double duration,
                   std::vector<std::string>& notes, const detail::Attacks& attacks)
{
    OwnTempo own;
    const auto candidates = tempoCandidates (curves);
    if (candidates.empty())
        return own;

    auto readings = readTempi (curves, duration, candidates, attacks);
    if (readings.empty())
        return own;

    // The voice repeats its bar: among the readings with some pulse, the one whose
    // downbeats repeat best leads.
    std::string repeats;
    size_t best = 0;
    for (size_t i = 0; i < readings.size(); ++i)
    {
        if (i > 0 && ! (readings[i].contrast > 0.0))
            continue;
        const double repeat = barRepeat (downbeat, fold (readings[i].bpm));
        repeats += printfText ("%s%.1f %.2f", repeats.empty() ? "" : ", ", fold (readings[i].bpm), repeat);
        if (repeat > own.barRepeat + repeatTie)
        {
            own.barRepeat = repeat;
            best = i;
        }
    }
    if (best != 0)
        std::swap (readings[0], readings[best]);
    notes.push_back ("bar repeat: " + repeats);

    own.bpm = fold (readings[0].bpm);
    std::string others;
    for (size_t i = 1; i < std::min<size_t> (3, readings.size()); ++i)
        others += printfText ("%s%.1f (%+.2f)", others.empty() ? "" : ", ", fold (readings[i].bpm), readings[i].contrast);
    notes.push_back (printfText ("tempo %.1f (beat contrast %+.2f; other readings %s)", own.bpm, readings[0].contrast,
                             others.c_str()));
    return own;
}

// The tempo to fit at and how far the fit may move it: the file name's when it agrees
// with the recording or its bar repeats at least as well, else the recording's own.
GridSearch tempoToFit (const OwnTempo& own, double fileTempo, const std::vector<double>& downbeat,
                               std::vector<std::string>& notes)
{
    GridSearch search { own.bpm, ownTolerance, finalTempoSteps, finalPhaseSteps };
    if (! (fileTempo > 0.0 && std::isfinite (fileTempo)))
        return search;

    const double fileRepeat = barRepeat (downbeat, fold (fileTempo));
    if (own.bpm <= 0.0 || std::abs (fold (own.bpm) / fold (fileTempo) - 1.0) < sameTempo || fileRepeat >= own.barRepeat)
    {
        notes.push_back (printfText ("tempo from the file name: %g (fine-tuned within 3 %%)", fileTempo));
        search.bpm = fileTempo;
        search.tolerance = fileTolerance;
    }
    else
    {
        notes.push_back (printfText ("the file name says %g, but the vocal repeats its bar at %.1f (%.2f vs %.2f)",
                                 fileTempo, own.bpm, own.barRepeat, fileRepeat));
    }
    return search;
}

// Whether the grid holds, with its note; the grid's tempo, steady and loose are set.
void judge (Grid& grid, const Curves& curves, double period)
{
    grid.tempo = 60.0 / period;
    const double contrast = detail::pulseContrast (curves.model, grid.beats, period);
    const double share = detail::stretchesOnGrid (curves, grid.beats, period);

    const auto verdict = detail::judgeGrid (contrast, share);
    grid.steady = verdict.steady;
    grid.loose = verdict.loose;
    grid.notes.push_back (printfText ("constant grid %.2f BPM; pulse contrast %+.2f, %.0f%% of 32-beat stretches stay on it%s",
                                  grid.tempo, contrast, share * 100.0,
                                  ! grid.steady ? " -> no steady beat (speech or free time)"
                                  : grid.loose  ? " -> loose timing: parts will drift"
                                                : ""));
}

// The 1 from the downbeats and the phrase starts, the 1 of a three-beat bar, and where
// the voice comes in.
void placeTheOne (Grid& grid, const Frames& frames, const std::vector<float>& at8k, double period)
{
    const auto barSums = detail::barScores (grid.beats, frames.downbeat, 4);
    const auto voice = findFirstWord (at8k, period);
    grid.firstWord = voice.firstWord;

    const auto vote = detail::voteVocalOne (grid.beats, barSums, voice.starts);
    grid.one = vote.one;
    grid.oneShare = vote.share;
    grid.oneRatio = vote.ratio;

    const auto threeSums = detail::barScores (grid.beats, frames.downbeat, 3);
    grid.otherOne = threeSums.size() >= 2
                        ? (int) (std::max_element (threeSums.begin(), threeSums.end()) - threeSums.begin())
                        : 0;
    grid.notes.push_back (printfText ("the 1: vote %.0f%%, %.1fx the next bar position", grid.oneShare * 100.0, grid.oneRatio));
}
} // namespace

Grid trackVocal (const detail::Attacks& attacks, const Frames& frames, double fileTempo)
{
    Grid grid;
    grid.kind = Grid::vocal;

    const double sampleRate = attacks.sampleRate();
    const bool hasAudio = sampleRate > 0.0 && std::isfinite (sampleRate);
    Curves curves;
    curves.model = detail::logistic (frames.beat);
    if (hasAudio)
        curves.onset = attacks.onsetCurve();
    const auto downbeat = detail::logistic (frames.downbeat);
    const double duration = hasAudio ? (double) attacks.mono().size() / sampleRate : 0.0;

    if (attacks.stopRequested())
        return detail::stoppedGrid (std::move (grid));

    const OwnTempo own = ownTempo (curves, downbeat, duration, grid.notes, attacks);
    const GridSearch search = tempoToFit (own, fileTempo, downbeat, grid.notes);
    if (! (search.bpm > 0.0))
    {
        grid.steady = false;
        grid.notes.push_back ("no tempo found");
        return grid;
    }

    if (attacks.stopRequested())
        return detail::stoppedGrid (std::move (grid));

    auto [period, phase] = fitGrid (curves, duration, search);
    std::tie (period, phase) = detail::refineOnPeaks (detail::pickPeaks (frames.beat), period, phase);

    const double firstBeat = std::fmod (std::fmod (phase, period) + period, period);
    for (double t = firstBeat; t < duration; t += period)
        grid.beats.push_back (t);

    if (grid.beats.size() < minBeats)
    {
        grid.steady = false;
        grid.notes.push_back ("too short");
        return grid;
    }

    if (attacks.stopRequested())
        return detail::stoppedGrid (std::move (grid));

    judge (grid, curves, period);
    placeTheOne (grid, frames, hasAudio ? attacks.resampled (firstWordRate) : std::vector<float>(), period);

    if (! grid.steady)
        grid.kind = Grid::speech;
    return grid;
}

} // namespace tc
