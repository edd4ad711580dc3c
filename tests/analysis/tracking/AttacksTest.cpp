/*
 * Compares the Attacks object with the free functions snapToOnsets, onsetCurve and tc::resample on
 * the same click audio. The object keeps answers between calls, so questions are repeated and
 * mixed to show that a kept answer equals a fresh one. A counting resampler shows how often the
 * work is really done.
 */
#include "analysis/tracking/Attacks.h"

#include "analysis/audio/Resampler.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace syn = tc::synthetic;
using namespace tc::detail;

namespace
{
constexpr double rate = 44100.0;
} // namespace

TEST (Attacks, SnapsExactlyAsSnapToOnsetsAlsoWhenAskedAgain)
{
    const auto clicks = syn::liveDrummer (118, 40, 0.7, 0.008, 0.003, 5);
    const auto audio = syn::quietClicks (clicks, rate);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Beats near the clicks, between them, at the ends and not finite; asked in turn with
    // each window, then all over again from the kept answers.
    auto asked = syn::shifted (clicks, 0.009);
    // The last entry breaks the time order, so the answers may not rely on sorted beats.
    asked.insert (asked.end(), { 0.001, clicks[5] + 0.2, (double) audio.size() / rate - 0.001, nan, clicks[7] });
    // 0.015 comes back after other windows, so an answer kept for one window must not be handed
    // out for another. For zero, negative and NaN windows the rule is simply to match
    // snapToOnsets.
    const double windows[] = { 0.015, 0.05, 0.0, 0.015, -1.0, nan };

    const Attacks attacks (audio, rate, tc::resample);
    for (int round = 0; round < 2; ++round)
        for (const double window : windows)
        {
            auto fresh = asked, kept = asked;
            // keptFlags starts with a leftover entry: snap must replace the contents, as appending
            // would make the list one too long.
            std::vector<bool> freshFlags, keptFlags { true };
            snapToOnsets (fresh, audio, rate, &freshFlags, window);
            attacks.snap (kept, &keptFlags, window);
            ASSERT_EQ (keptFlags, freshFlags) << window << " round " << round;
            for (size_t i = 0; i < asked.size(); ++i)
            {
                // NaN is unequal to itself, so comparing these times would fail even when both
                // sides agree. Their flags were compared above.
                if (! std::isnan (asked[i]))
                {
                    EXPECT_EQ (kept[i], fresh[i]) << window << " beat " << i << " round " << round;
                }
            }
        }

    // Without flags the beats still move.
    auto beats = syn::shifted (clicks, 0.009);
    attacks.snap (beats, nullptr, 0.015);
    EXPECT_NEAR (beats[3], clicks[3], 0.001);
}

TEST (Attacks, OnAttacksMeansASmallPlacingSnap)
{
    const auto clicks = syn::steadyBeats (120, 8, 1.0);
    const auto audio = syn::quietClicks (clicks, rate);
    const Attacks attacks (audio, rate, tc::resample);

    // On the clicks and 4 ms off count; 10 ms off the snap reaches the click but too far.
    const std::vector<double> times { clicks[1], clicks[2] + 0.004, clicks[3] + 0.010, clicks[4] + 0.25 };
    EXPECT_EQ (attacks.onAttacks (times), (std::vector<bool> { true, true, false, false }));
    EXPECT_TRUE (attacks.onAttacks ({}).empty());
}

TEST (Attacks, OnsetCurveAndOtherRatesComeThroughTheResampler)
{
    const auto audio = syn::quietClicks (syn::steadyBeats (100, 8, 0.5), rate);
    int calls = 0;
    const Attacks attacks (audio, rate, [&calls] (const float* samples, int count, double from, double to)
    {
        ++calls;
        return tc::resample (samples, count, from, to);
    });

    const auto& curve = attacks.onsetCurve();
    // The reference curve uses tc::resample directly and so does not raise the count.
    EXPECT_EQ (curve, onsetCurve (audio, rate, tc::resample));
    EXPECT_EQ (&attacks.onsetCurve(), &curve); // worked out once
    EXPECT_EQ (calls, 1);

    EXPECT_EQ (attacks.resampled (8000.0), tc::resample (audio.data(), (int) audio.size(), rate, 8000.0));
    EXPECT_EQ (calls, 2);
    // Same address, so the samples are not copied and the audio must outlive the Attacks object.
    EXPECT_EQ (attacks.mono().data(), audio.data());
    EXPECT_EQ (attacks.sampleRate(), rate);
}
