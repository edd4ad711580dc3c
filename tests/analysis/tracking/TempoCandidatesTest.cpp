#include "analysis/tracking/TempoCandidates.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace syn = tc::synthetic;

namespace
{
std::vector<double> logistic (const std::vector<float>& logits)
{
    std::vector<double> out;
    for (float x : logits)
        out.push_back (1.0 / (1.0 + std::exp (-(double) x)));
    return out;
}

/** A bump 20 ms wide on every time, 100 values per second, peaking at 1. */
std::vector<double> onsetBumps (const std::vector<double>& times, double seconds)
{
    std::vector<double> curve ((size_t) (seconds * 100.0), 0.0);
    for (double t : times)
        for (size_t i = 0; i < curve.size(); ++i)
        {
            const double d = ((double) i - t * 100.0) / 1.0;
            curve[i] = std::max (curve[i], std::exp (-0.5 * d * d));
        }
    return curve;
}

/** Both curves of a voice that keeps time exactly: beats at bpm from phase. */
tc::Curves steadyCurves (double bpm, double phase, double seconds)
{
    const int count = (int) ((seconds - phase) * bpm / 60.0);
    const auto beats = syn::steadyBeats (bpm, count, phase);
    return { logistic (syn::logitBumps (beats, { 2.0 }, syn::framesFor (seconds))), onsetBumps (beats, seconds) };
}

} // namespace

TEST (Comb, ScoresTheBeatLagAboveItsNeighboursAndNothingWithoutACurve)
{
    const auto curves = steadyCurves (120.0, 0.3, 30.0);
    const auto scores = tc::comb (curves.onset, 100.0, { 120.0, 97.0, 150.0 });
    ASSERT_EQ (scores.size(), 3u);
    EXPECT_GT (scores[0], scores[1] + 0.5);
    EXPECT_GT (scores[0], scores[2] + 0.5);

    // The lag-0 normalisation holds for the shortest curves too (a 16-point transform for 5 values).
    const auto shortCurve = tc::comb ({ 1.0, 0.0, 1.0, 0.0, 1.0 }, 100.0, { 3000.0 });
    EXPECT_TRUE (std::isfinite (shortCurve[0]));

    EXPECT_EQ (tc::comb ({}, 50.0, { 100.0, 120.0 }), (std::vector<double> { 0.0, 0.0 }));
}

TEST (TempoCandidates, FlatCurvesGiveTheFirstInnerTempi)
{
    // Every score is 0, so every inner tempo is a local maximum and ascending order decides.
    const tc::Curves flat { std::vector<double> (1000, 0.0), std::vector<double> (2000, 0.0) };
    const auto candidates = tc::tempoCandidates (flat);
    ASSERT_EQ (candidates.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (candidates[i].first, 50.0 + 0.05 * (double) (i + 1), 1e-9) << i;
        EXPECT_EQ (candidates[i].second, 0.0) << i;
    }
}

TEST (TempoCandidates, TheBestFoldsOntoTheTempoOfTheVoice)
{
    for (double bpm : { 96.5, 118.0, 132.4, 171.0 })
    {
        const auto candidates = tc::tempoCandidates (steadyCurves (bpm, 0.41, 40.0));
        ASSERT_FALSE (candidates.empty()) << bpm;
        // The comb hears a tempo and its half almost equally; the tracker folds them together.
        double best = candidates.front().first;
        while (best < 90.0)
            best *= 2.0;
        EXPECT_NEAR (best, bpm, 0.005 * bpm) << bpm << " gave " << candidates.front().first;
        for (size_t i = 1; i < candidates.size(); ++i)
            EXPECT_LE (candidates[i].second, candidates[i - 1].second);
    }
}

TEST (FitGrid, RecoversPeriodAndPhase)
{
    struct Case
    {
        double bpm, phase, tried, tolerance;
        int tempoSteps, phaseSteps;
    };
    const Case cases[] = {
        { 118.0, 0.20, 120.0, 0.03, 61, 48 },   // the final fit around a file tempo
        { 121.0, 0.05, 121.5, 0.015, 21, 32 },  // a try near a candidate
        { 74.0, 0.61, 75.0, 0.03, 61, 48 },     // a slow voice: phase near a whole period
    };
    for (const auto& c : cases)
    {
        const double seconds = 45.0;
        const auto [period, phase] = tc::fitGrid (steadyCurves (c.bpm, c.phase, seconds), seconds,
                                                  { c.tried, c.tolerance, c.tempoSteps, c.phaseSteps });
        const double step = 2.0 * c.tolerance * c.tried / (c.tempoSteps - 1);
        EXPECT_NEAR (60.0 / period, c.bpm, step) << c.bpm;
        EXPECT_NEAR (phase, c.phase, period / c.phaseSteps) << c.bpm;
    }
}

TEST (FitGrid, SearchesOnlyItsBandAndWholePeriodsNever)
{
    // A voice at 140 searched around 120 +- 1.5 %: the best is the band's edge, 121.8 BPM.
    const auto curves = steadyCurves (140.0, 0.0, 20.0);
    const auto [period, phase] = tc::fitGrid (curves, 20.0, { 120.0, 0.015, 21, 32 });
    EXPECT_GE (60.0 / period, 120.0 * 0.985 - 1e-9);
    EXPECT_LE (60.0 / period, 120.0 * 1.015 + 1e-9);
    EXPECT_LT (phase, period);

    EXPECT_EQ (tc::fitGrid (curves, 20.0, { 0.0, 0.03, 61, 48 }), (std::pair<double, double> { 0.0, 0.0 }));
    // Degenerate step counts search the tempo itself rather than dividing by zero.
    const auto single = tc::fitGrid (curves, 20.0, { 140.0, 0.03, 1, 0 });
    EXPECT_NEAR (single.first, 60.0 / 140.0, 1e-12);
}

TEST (BarRepeat, ExactRepeatsShortCurvesAndFlatOnes)
{
    // Downbeats every 4 beats at 120 BPM: a bar is 100 frames.
    const auto beats = syn::steadyBeats (120.0, 80, 0.0);
    const auto downbeats = logistic (syn::downbeatCurve (beats, 4, 0, syn::framesFor (40.0)));
    const double length = (double) downbeats.size();
    // Each sum runs over length - 1 - lag terms but divides by the whole variance.
    const double edgeLoss = 0.5 * ((length - 101.0) + (length - 201.0)) / length;
    EXPECT_NEAR (tc::barRepeat (downbeats, 120.0), edgeLoss, 0.02);
    EXPECT_LT (tc::barRepeat (downbeats, 90.0), 0.3);

    struct Case
    {
        std::vector<double> curve;
        double bpm;
    };
    std::vector<double> ramp (300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (double) (i % 50);
    const Case zeros[] = {
        { std::vector<double> (199, 1.0), 120.0 },  // under 4 s
        { std::vector<double> (500, 0.7), 120.0 },  // flat
        { downbeats, 0.0 },
        { ramp, 60.0 },                              // the two-bar lag of 400 frames does not fit
    };
    for (const auto& c : zeros)
        EXPECT_EQ (tc::barRepeat (c.curve, c.bpm), 0.0) << c.curve.size() << " at " << c.bpm;
}
