#include "analysis/tracking/BeatSmoothing.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

constexpr double rate = 22050.0;

/** Beats whose period drifts slowly from 0.5 s to 0.501 s over 256 beats. */
std::vector<double> driftingClock (int count)
{
    std::vector<double> beats;
    double t = 1.0;
    for (int i = 0; i < count; ++i)
    {
        beats.push_back (t);
        t += 0.5 + 0.001 * i / 256.0;
    }
    return beats;
}

/** Over the inner beats: the first and last three have too few neighbours for a local line. */
double largestSecondDifference (const std::vector<double>& beats)
{
    double largest = 0.0;
    for (size_t i = 5; i + 3 < beats.size(); ++i)
        largest = std::max (largest, std::abs (beats[i] - 2.0 * beats[i - 1] + beats[i - 2]));
    return largest;
}

TEST (SmoothBeats, PutsJitteryBeatsOnADriftingClock)
{
    const auto attacks = driftingClock (256);
    syn::ClickOptions options;
    options.sampleRate = rate;
    const auto audio = syn::clicks (attacks, options);

    // The model's beats wobble 6 ms either side of the attacks.
    auto beats = attacks;
    for (size_t i = 0; i < beats.size(); ++i)
        beats[i] += i % 2 == 0 ? 0.006 : -0.006;

    std::vector<std::string> notes;
    const auto smoothed = smoothBeats (beats, detail::Attacks (audio, rate, tc::resample), &notes);
    ASSERT_EQ (smoothed.size(), beats.size());
    EXPECT_LT (largestSecondDifference (smoothed), 0.001);
    EXPECT_GT (largestSecondDifference (beats), 0.02);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].rfind ("a smoothly moving tempo through the hits (the clock drifts; they sit within ", 0), 0u);

    // 63 beats are never smoothed.
    const std::vector<double> few (beats.begin(), beats.begin() + 63);
    notes.clear();
    EXPECT_EQ (smoothBeats (few, detail::Attacks (audio, rate, tc::resample), &notes), few);
    EXPECT_TRUE (notes.empty());
}

TEST (SmoothBeats, LeavesTenMillisecondScatterAlone)
{
    auto attacks = driftingClock (256);
    syn::Random random (11);
    for (auto& t : attacks)
        t += 0.01 * random.gaussian();
    syn::ClickOptions options;
    options.sampleRate = rate;
    const auto audio = syn::clicks (attacks, options);

    std::vector<std::string> notes;
    EXPECT_EQ (smoothBeats (attacks, detail::Attacks (audio, rate, tc::resample), &notes), attacks);
    EXPECT_TRUE (notes.empty());
}

/** 100 beats: the model's beat is strong from beat 10 to beat 89 on a 0.5 s grid from
    10 s; the intro and the outro wander off that tempo where the model is weaker. */
struct Edges
{
    std::vector<double> beats;
    std::vector<float> logits;

    Edges (double introStep, double outroStep, double edgeHeight)
    {
        for (int k = 0; k < 10; ++k)
            beats.push_back (15.0 - (10 - k) * introStep);
        for (int k = 10; k < 90; ++k)
            beats.push_back (10.0 + 0.5 * k);
        for (int k = 1; k <= 10; ++k)
            beats.push_back (54.5 + k * outroStep);

        std::vector<double> heights;
        for (int k = 0; k < 100; ++k)
            heights.push_back (k >= 10 && k < 90 ? 4.0 : edgeHeight);
        logits = syn::logitBumps (beats, heights, syn::framesFor (60.0));
    }
};

TEST (StraightEdges, StraightensWanderingIntrosAndOutros)
{
    const Edges track (0.6, 0.42, -6.0);
    std::vector<std::string> notes;
    const auto result = straightEdges (track.beats, track.logits, &notes, false);

    // The grid from the tempo next to the edges: outro up to half a beat after 58.7 s,
    // intro back to half a beat before 9 s.
    const auto expected = syn::steadyBeats (120.0, 100, 9.0);
    ASSERT_EQ (result.size(), expected.size());
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_NEAR (result[i], expected[i], 1e-9) << "beat " << i;
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0], "a beatless outro (54-59 s, wandered 16 %): straight at 120.00 BPM, the tempo before it");
    EXPECT_EQ (notes[1], "a beatless intro (9-15 s, wandered 20 %): straight at 120.00 BPM, the tempo after it");
}

TEST (StraightEdges, LeavesFaintOrSteadyEdgesAloneUnlessSmoothed)
{
    struct Case
    {
        const char* name;
        double introStep, outroStep, edgeHeight;
        bool smoothed;
        size_t notes;
    };
    const Case cases[] = {
        { "faint edges, not smoothed", 0.6, 0.42, 1.0, false, 0 },
        { "faint edges, smoothed", 0.6, 0.42, 1.0, true, 2 },
        { "edges within 6 %", 0.52, 0.49, -6.0, false, 0 },
    };
    for (const auto& c : cases)
    {
        const Edges track (c.introStep, c.outroStep, c.edgeHeight);
        std::vector<std::string> notes;
        const auto result = straightEdges (track.beats, track.logits, &notes, c.smoothed);
        EXPECT_EQ (notes.size(), c.notes) << c.name;
        if (c.notes == 0)
        {
            EXPECT_EQ (result, track.beats) << c.name;
        }
    }
}

} // namespace
