/*
 * Tests the follower that finds beats from the model's peaks alone, without audio, for music with
 * no drums. Beat lists are turned into beat and downbeat curves and given to followPeaks, whose
 * grid must match them in time, tempo, 1 and notes. The later tests call its helpers directly: the
 * choice of a period in frames, the tempo range, and the stretches marked for checking by ear.
 * Curves run at 50 frames a second, so a beat time can fall up to 10 ms from the nearest frame.
 */
#include "analysis/tracking/PeakFollower.h"

#include "analysis/tracking/PeakFollowerDetail.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace syn = tc::synthetic;
using tc::detail::followerChecks;
using tc::detail::tempoRange;

namespace
{
// A singer with guitar, no click: the tempo glides from 96 to 112 BPM and back over the song.
std::vector<double> driftingBeats (int count)
{
    std::vector<double> beats;
    double t = 0.6;
    for (int i = 0; i < count; ++i)
    {
        beats.push_back (t);
        // The cosine runs through one full turn: beat 0 is at 104 - 8 = 96 BPM, the middle beat at
        // 104 + 8 = 112, and the end comes back close to 96.
        const double bpm = 104.0 - 8.0 * std::cos (2.0 * M_PI * i / count);
        t += 60.0 / bpm;
    }
    return beats;
}

tc::Frames framesFor (const std::vector<double>& beats, double height = 4.0)
{
    // Needs at least one beat, because it reads the last one; the extra second leaves room for
    // that beat's bump.
    const int n = syn::framesFor (beats.back() + 1.0);
    // The height changes only the beat curve. The downbeats repeat every 4 beats from beat 1,
    // which is why the grid's one is expected to be 1.
    return { syn::logitBumps (beats, { height }, n), syn::downbeatCurve (beats, 4, 1, n) };
}
} // namespace

TEST (PeakFollower, FollowsASmoothlyDriftingTrain)
{
    const auto truth = driftingBeats (96);
    const auto grid = tc::followPeaks (framesFor (truth));

    // The loop below indexes both lists together, so a difference in size has to end the test
    // first.
    ASSERT_EQ (grid.beats.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i)
        EXPECT_NEAR (grid.beats[i], truth[i], 0.011) << "beat " << i;

    EXPECT_TRUE (grid.steady);
    EXPECT_EQ (grid.kind, tc::Grid::fullTrack);
    EXPECT_FALSE (grid.loose);
    EXPECT_EQ (grid.beatsPerBar, 4);
    EXPECT_EQ (grid.one, 1);
    EXPECT_GT (grid.tempo, 100.0);
    EXPECT_LT (grid.tempo, 108.0);
    EXPECT_TRUE (grid.checks.empty());

    // The low end reads 97 although the song starts at 96 BPM: a window of 16 beats covers a sixth
    // of the 96-beat curve, and its average is already about 97.4.
    const std::vector<std::string> notes {
        "no drums: followed beat by beat (97-112 BPM over 16 beats; 100 % of the beats on the model's peaks, "
        "100 % of 16-beat stretches steady, its peaks 96 % sure)",
        "bar vote 95% for the chosen 1",
    };
    EXPECT_EQ (grid.notes, notes);
}

TEST (PeakFollower, ShortfallsGiveAGridThatIsNotSteady)
{
    const auto empty = tc::followPeaks ({});
    EXPECT_FALSE (empty.steady);
    EXPECT_TRUE (empty.beats.empty());
    EXPECT_EQ (empty.notes, std::vector<std::string> { "no drums: too few beats found" });

    // 20 beats are followed, with tempo, the 1 and notes, but are too few to trust.
    const auto few = tc::followPeaks (framesFor (syn::steadyBeats (100, 20, 0.5)));
    // The beats stay in the grid although it is not steady, so a caller has to look at steady and
    // not at whether beats exist.
    EXPECT_EQ (few.beats.size(), 20u);
    EXPECT_NEAR (few.tempo, 100.0, 0.5);
    EXPECT_FALSE (few.steady);

    // Weak peaks: the path holds, but the model is not sure of them.
    const auto unsure = tc::followPeaks (framesFor (driftingBeats (64), 1.0));
    // A logit of 1.0 is a probability of about 0.73, against 0.98 for the usual 4.0.
    EXPECT_EQ (unsure.beats.size(), 64u);
    EXPECT_FALSE (unsure.steady);
}

TEST (PeakFollower, PeaksFartherThanASecondApartFallBackToHalfASecond)
{
    // Peaks every 1.2 s: the first period is 0.5 s, so lags of 20 to 31 frames are tried.
    const auto beats = syn::steadyBeats (50, 20, 0.5);
    // The true spacing is 60 frames and lies outside the lags tried, so only the bounds are
    // checked and not an exact period.
    const int period = tc::detail::followerPeriod (framesFor (beats).beat, 0.5);
    EXPECT_GE (period, 20);
    EXPECT_LE (period, 31);

    EXPECT_EQ (tc::detail::followerPeriod (framesFor (syn::steadyBeats (120, 40, 0.5)).beat, 0.5), 25);
    // An empty curve gives 1 and not 0, so the period remains a usable step.
    EXPECT_EQ (tc::detail::followerPeriod ({}, 0.5), 1);
}

TEST (PeakFollower, TempoRangeReadsOnlyIntervalsThatExist)
{
    struct Case
    {
        const char* name;
        std::vector<double> beats;
        double low, high;
    };
    // 33 beats make 32 intervals of 0.5 s, and the tail adds 32 of 0.6 s, the joint included. Both
    // parts are longer than a 16-beat window, so each tempo is reached unmixed.
    std::vector<double> slowingDown = syn::steadyBeats (120, 33, 0.0);
    const auto tail = syn::steadyBeats (100, 32, slowingDown.back() + 0.6);
    slowingDown.insert (slowingDown.end(), tail.begin(), tail.end());

    // Sixteen beats have only 15 intervals, so a full window of 16 first fits with seventeen;
    // shorter lists must still give their tempo without reading past the end.
    const Case cases[] = {
        { "eight beats", syn::steadyBeats (120, 8, 1.0), 120.0, 120.0 },
        { "sixteen beats", syn::steadyBeats (90, 16, 1.0), 90.0, 90.0 },
        { "seventeen beats", syn::steadyBeats (90, 17, 1.0), 90.0, 90.0 },
        { "a tempo change", slowingDown, 100.0, 120.0 },
    };
    for (const auto& c : cases)
    {
        const auto [low, high] = tempoRange (c.beats);
        EXPECT_NEAR (low, c.low, 1e-6) << c.name;
        EXPECT_NEAR (high, c.high, 1e-6) << c.name;
    }
}

TEST (PeakFollower, DoubtfulBeatsMakeStretchesToCheck)
{
    const auto beats = syn::steadyBeats (120, 80, 0.0);
    // Strong peaks on every beat but the doubtful ones.
    auto strongBut = [&] (std::vector<int> doubtful) {
        std::vector<double> strong;
        for (int i = 0; i < (int) beats.size(); ++i)
            if (std::find (doubtful.begin(), doubtful.end(), i) == doubtful.end())
                strong.push_back (beats[(size_t) i]);
        return strong;
    };
    using Check = tc::Grid::Check;
    // Expected times come from the same beat list as the input, so they can be compared without a
    // tolerance.
    auto check = [&] (int from, int to, int count) { return Check { beats[(size_t) from], beats[(size_t) to], count, true }; };

    struct Case
    {
        const char* name;
        std::vector<int> doubtful;
        std::vector<Check> expected;
    };
    // A lone doubtful beat gets 4 beats on each side, a group 8: beat 30 alone gives 26 to 34,
    // while 30 and 38 together give 22 to 46. Groups 20-21 and 33-34 widen to 12-29 and 25-42,
    // which overlap and become 12-42 with all four beats counted.
    const Case cases[] = {
        { "two beats 8 apart share one stretch", { 30, 38 }, { check (22, 46, 2) } },
        { "two lone beats 9 apart stay apart", { 30, 39 }, { check (26, 34, 1), check (35, 43, 1) } },
        { "groups 12 apart overlap and merge", { 20, 21, 33, 34 }, { check (12, 42, 4) } },
        { "margins stop at the ends", { 0, 79 }, { check (0, 4, 1), check (75, 79, 1) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (followerChecks (beats, strongBut (c.doubtful), 4), c.expected) << c.name;

    // A beat 55 ms from its peak is still on it; 70 ms is not.
    auto near = beats;
    // If this beat counted as doubtful, a second stretch from 6 to 14 would appear in the result.
    near[10] += 0.055;
    near[50] += 0.07;
    EXPECT_EQ (followerChecks (near, beats, 4), std::vector<Check> { check (46, 54, 1) });

    // Without a strong peak every beat is doubtful: one stretch over the whole recording.
    EXPECT_EQ (followerChecks (beats, {}, 4), std::vector<Check> { check (0, 79, 80) });
}
