#include "analysis/tracking/TrackingPrimitives.h"

#include "analysis/audio/Resampler.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace syn = tc::synthetic;
using namespace tc::detail;

namespace
{
constexpr double rate = 44100.0;

} // namespace

TEST (BeatsTempo, LinesAndSkips)
{
    struct Case
    {
        std::vector<double> beats;
        int skip;
        double expected;
    };
    const Case cases[] = {
        { { 0.0, 0.5, 1.0, 1.5 }, 0, 120.0 },
        { { 2.0, 2.0 }, 0, 0.0 },                               // no slope
        { { 3.0, 2.5, 2.0 }, 0, 0.0 },                          // falling
        { { 1.0 }, 0, 0.0 },
        { {}, 0, 0.0 },
        { { 0.0, 0.1, 0.2, 1.0, 1.5, 2.0, 2.5 }, 3, 120.0 },    // the stray head is left out
        { { 0.0, 0.1, 0.6, 1.1 }, 3, 60.0 / 0.38 },             // too short to skip: all four fit
        { { 0.0, 1.0, 2.0 }, -2, 60.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tc::beatsTempo (c.beats, c.skip), c.expected, 1e-9) << c.beats.size() << " skip " << c.skip;
}

TEST (BeatsTempo, RecoversADrummersTempo)
{
    const auto beats = syn::liveDrummer (123.45, 600, 1.0, 0.009, 0.0, 7);
    EXPECT_NEAR (tc::beatsTempo (beats, 0), 123.45, 0.01);
}

TEST (PickPeaks, PlateauRefinementAndNothingBelowZero)
{
    const auto peaks = pickPeaks ({ -1.0f, 2.0f, 2.0f, -1.0f });
    ASSERT_EQ (peaks.size(), 1u);
    EXPECT_NEAR (peaks[0], 0.03, 1e-12);

    EXPECT_TRUE (pickPeaks ({ -1.0f, -0.5f, 0.0f, -0.2f, -3.0f }).empty());
    EXPECT_TRUE (pickPeaks ({}).empty());

    // An end frame is a peak at its own position.
    const auto edge = pickPeaks ({ 3.0f, 1.0f, -1.0f });
    ASSERT_EQ (edge.size(), 1u);
    EXPECT_EQ (edge[0], 0.0);
}

TEST (PickPeaks, FindsBumpCentresWithinAFrame)
{
    // Between frames on purpose, and closer together than a beat at 200 BPM.
    const std::vector<double> times { 0.513, 0.871, 1.2345, 1.58, 2.0071, 2.31, 2.9 };
    const auto logits = syn::logitBumps (times, { 3.0 }, syn::framesFor (3.5));
    const auto peaks = pickPeaks (logits);
    ASSERT_EQ (peaks.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR (peaks[i], times[i], 0.02) << i;
}

TEST (SnapToOnsets, MovesBeatsOntoClicksAndOnlyThere)
{
    const auto clickTimes = syn::steadyBeats (120, 12, 1.0);
    const auto audio = syn::quietClicks (clickTimes, rate);

    struct Case
    {
        double offset, window;
        bool moves;
    };
    const Case cases[] = {
        { +0.010, 0.015, true },  { -0.010, 0.015, true }, { +0.030, 0.05, true },
        { +0.030, 0.015, false }, // the click lies outside the window
        { +0.250, 0.05, false },  // half way between clicks: only noise around
    };
    for (const auto& c : cases)
    {
        auto beats = syn::shifted (clickTimes, c.offset);
        std::vector<bool> snapped { true }; // overwritten
        snapToOnsets (beats, audio, rate, &snapped, c.window);
        ASSERT_EQ (snapped.size(), beats.size());
        for (size_t i = 0; i < beats.size(); ++i)
        {
            EXPECT_EQ (snapped[i], c.moves) << c.offset << " beat " << i;
            const double target = c.moves ? clickTimes[i] : clickTimes[i] + c.offset;
            EXPECT_NEAR (beats[i], target, c.moves ? 0.001 : 0.0) << c.offset << " beat " << i;
        }
    }
}

TEST (SnapToOnsets, LeavesUniformNoiseAndTheEndsAlone)
{
    const auto hiss = syn::noise (4.0, rate, 0.1, 3);
    std::vector<double> beats { 0.5, 1.0, 1.5, 2.0, 2.5, 3.0 };
    const auto before = beats;
    std::vector<bool> snapped;
    snapToOnsets (beats, hiss, rate, &snapped, 0.05);
    EXPECT_EQ (beats, before);
    EXPECT_EQ (snapped, std::vector<bool> (before.size(), false));

    // Clicks right at the ends, with beats on them: no room for the frames.
    const std::vector<double> ends { 0.01, 0.9995 * 2.0 };
    const auto audio = syn::quietClicks (ends, rate, 2.0);
    std::vector<double> atEnds { 0.015, 1.98, -1.0, 1e300, std::nan ("") };
    snapToOnsets (atEnds, audio, rate, &snapped, 0.015);
    EXPECT_EQ (snapped, std::vector<bool> (5, false));
    EXPECT_EQ (atEnds[0], 0.015);
    EXPECT_EQ (atEnds[1], 1.98);

    // No flags wanted and nothing to read: still safe.
    std::vector<double> one { 1.0 };
    snapToOnsets (one, {}, rate, nullptr, 0.015);
    snapToOnsets (one, audio, 0.0, nullptr, 0.015);
    EXPECT_EQ (one[0], 1.0);
}

TEST (SnapToOnsets, LowSampleRatesStayInsideTheTransform)
{
    // At 4 kHz "the bins up to 4 kHz" would be more than a 512-point transform has.
    const double low = 4000.0;
    syn::ClickOptions o;
    o.sampleRate = low;
    o.noise = 0.002;
    const auto times = syn::steadyBeats (100, 6, 1.0);
    const auto audio = syn::clicks (times, o);
    auto beats = syn::shifted (times, 0.01);
    std::vector<bool> snapped;
    snapToOnsets (beats, audio, low, &snapped, 0.015);
    for (size_t i = 0; i < beats.size(); ++i)
        EXPECT_NEAR (beats[i], times[i], 0.01) << i;
}

TEST (OnsetCurve, PeaksAtClicks)
{
    const auto clickTimes = syn::steadyBeats (100, 8, 0.5);
    const auto audio = syn::quietClicks (clickTimes, rate);
    const auto curve = onsetCurve (audio, rate, tc::resample);

    ASSERT_FALSE (curve.empty());
    EXPECT_NEAR (*std::max_element (curve.begin(), curve.end()), 1.0, 1e-12);
    EXPECT_GE (*std::min_element (curve.begin(), curve.end()), 0.0);

    for (const double t : clickTimes)
    {
        // The strongest frame within 50 ms of a click sits at it. The curve is stamped at
        // frame centres, and the log-compressed flux already jumps when a click enters a
        // frame's tail, so a sharp click shows about 20 ms early.
        const auto centre = (size_t) std::lround (t * 100.0);
        size_t best = centre - 5;
        for (size_t k = centre - 5; k <= centre + 5; ++k)
            if (curve[k] > curve[best])
                best = k;
        EXPECT_NEAR ((double) best / 100.0, t - 0.015, 0.015) << t;
        EXPECT_GT (curve[best], 0.5) << t;
        // Half way to the next click there is next to nothing.
        EXPECT_LT (curve[(size_t) std::lround ((t + 0.3) * 100.0)], 0.1) << t;
    }
}

TEST (OnsetCurve, TooShortIsEmpty)
{
    // 1184 samples at 16 kHz is 74 ms.
    EXPECT_TRUE (onsetCurve (std::vector<float> (3000, 0.1f), rate, tc::resample).empty());  // 1088 after resampling
    EXPECT_FALSE (onsetCurve (std::vector<float> (3400, 0.1f), rate, tc::resample).empty()); // 1234
    EXPECT_TRUE (onsetCurve ({}, rate, tc::resample).empty());
    EXPECT_TRUE (onsetCurve (std::vector<float> (5000, 0.1f), 0.0, tc::resample).empty());
}

TEST (BarScores, SumsStrengthPerPosition)
{
    const auto beats = syn::steadyBeats (120, 32, 0.5);
    const int frames = syn::framesFor (17.0);

    EXPECT_EQ (barScores (beats, {}, 4), std::vector<double> (4, 0.0));
    EXPECT_TRUE (barScores (beats, {}, 0).empty());

    const auto logits = syn::downbeatCurve (beats, 4, 2, frames);
    const auto scores = barScores (beats, logits, 4);
    ASSERT_EQ (scores.size(), 4u);
    EXPECT_EQ (std::max_element (scores.begin(), scores.end()) - scores.begin(), 2);
    EXPECT_NEAR (scores[2], 8.0 / (1.0 + std::exp (-4.0)), 1e-6); // eight strong bumps
}

TEST (BarScores, BeatsBeforeTheFirstFrameReadTheFirstFrame)
{
    const std::vector<float> logits { 3.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f };
    const auto scores = barScores ({ -2.0, -0.001, 100.0 }, logits, 3);
    ASSERT_EQ (scores.size(), 3u);
    EXPECT_NEAR (scores[0], 1.0 / (1.0 + std::exp (-3.0)), 1e-12);
    EXPECT_NEAR (scores[1], 1.0 / (1.0 + std::exp (-3.0)), 1e-12);
    EXPECT_NEAR (scores[2], 1.0 / (1.0 + std::exp (9.0)), 1e-12); // past the end: the last frames
}
