#include "analysis/tracking/BeatFollowing.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

TEST (Follow, FillsAMissedPeakAtThePredictedTime)
{
    auto peaks = syn::steadyBeats (120.0, 20, 0.0);
    peaks.erase (peaks.begin() + 10); // 5.0 s: the model missed it
    const auto logits = syn::logitBumps (peaks, { 4.0 }, syn::framesFor (11.0));

    std::vector<std::string> notes;
    const auto beats = detail::follow (peaks, logits, notes, 0.2);
    const auto expected = syn::steadyBeats (120.0, 20, 0.0);
    ASSERT_EQ (beats.size(), expected.size());
    for (size_t i = 0; i < beats.size(); ++i)
        EXPECT_NEAR (beats[i], expected[i], 1e-9);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "filled 1 missed beat(s) at 5s");
}

TEST (Follow, ListsAtMostSixRunsOfFilledBeats)
{
    // One peak in 25 missing: eight runs of one filled beat, 12.5 s apart (18.5 rounds to even).
    auto all = syn::steadyBeats (120.0, 200, 0.0);
    std::vector<double> peaks;
    for (size_t i = 0; i < all.size(); ++i)
        if (i % 25 != 12)
            peaks.push_back (all[i]);
    std::vector<std::string> notes;
    const auto beats = detail::follow (peaks, syn::logitBumps (peaks, { 4.0 }, syn::framesFor (101.0)), notes, 0.2);
    EXPECT_EQ (beats.size(), all.size());
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "filled 8 missed beat(s) at 6s, 18s, 31s, 44s, 56s, 68s ...");
}

TEST (StrayRuns, MergesWidenedRunsThatOverlap)
{
    // Two stray stretches (0.62 s and 0.43 s against 0.5 s) meet at one beat that is off
    // but not stray: widened, both runs reach it, so they must become one.
    std::vector<double> beats { 0.0 };
    const auto add = [&] (int count, double step)
    {
        for (int i = 0; i < count; ++i)
            beats.push_back (beats.back() + step);
    };
    add (50, 0.5);
    add (24, 0.62);
    add (24, 0.43);
    add (50, 0.5);

    const auto runs = detail::strayRuns (beats);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_LT (runs[0].first, 55);
    EXPECT_GT (runs[0].last, 95);
    EXPECT_LE (runs[0].first, runs[0].coreFirst);
    EXPECT_GE (runs[0].last, runs[0].coreLast);
}

TEST (CarryMainGrid, RelaysAStrayTempoStretchOnTheMainGrid)
{
    // A 120 BPM loop with accented bar starts; the tracker ran at 90 BPM from 20 s to 32 s.
    const auto truth = syn::steadyBeats (120.0, 120, 0.0);
    std::vector<float> gains;
    for (size_t i = 0; i < truth.size(); ++i)
        gains.push_back (i % 4 == 0 ? 1.0f : 0.4f);
    syn::ClickOptions options;
    options.sampleRate = 22050.0;
    options.lowEnd = 0.4;
    const auto audio = syn::clicks (truth, options, gains);

    std::vector<double> beats (truth.begin(), truth.begin() + 41);
    for (int k = 1; k < 18; ++k)
        beats.push_back (20.0 + k * 12.0 / 18.0);
    beats.insert (beats.end(), truth.begin() + 64, truth.end());

    std::vector<std::string> notes;
    const auto carried = detail::carryMainGrid (beats, detail::Attacks (audio, options.sampleRate, tc::resample), notes);
    ASSERT_EQ (carried.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i)
        EXPECT_NEAR (carried[i], truth[i], 1e-6) << "beat " << i;
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_NE (notes[0].find ("beats at 90 BPM, but the music repeats in bars and beats of 120.00 BPM"), std::string::npos)
        << notes[0];

    // Under 48 beats nothing is examined by the tracker; the stage itself needs a stray run.
    std::vector<std::string> none;
    EXPECT_EQ (detail::carryMainGrid (truth, detail::Attacks (audio, options.sampleRate, tc::resample), none), truth);
    EXPECT_TRUE (none.empty());
}

} // namespace
