/*
 * Checks how a track is sent to a tracker. The share of energy below 120 Hz picks the full-track
 * tracker or the vocal one, and after a poor vocal grid a follower may take over from the model's
 * peaks. The signals and frames are synthetic, so the share and the beats are known beforehand.
 * The share, its threshold, the whole choice and the step after the vocal tracker are each tested
 * on their own.
 */
#include "analysis/TrackerChoice.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"
#include "support/AudioFiles.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

namespace syn = tc::synthetic;
using tc::detail::lowEndShare;
using tc::detail::Route;

namespace
{
constexpr double rate = 22050.0;

// Two sines whose powers split as lowShare below 120 Hz (at 60 Hz) and the rest at 1 kHz.
std::vector<float> twoTones (double lowShare, double seconds)
{
    std::vector<float> x ((size_t) (seconds * rate));
    // Power goes with the square of the amplitude, hence the roots: a share of 0.2 gives
    // amplitudes in the ratio 0.447 to 0.894 and powers of 0.2 to 0.8.
    const double lo = std::sqrt (lowShare), hi = std::sqrt (1.0 - lowShare);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        x[i] = (float) (0.5 * (lo * std::sin (2.0 * M_PI * 60.0 * t) + hi * std::sin (2.0 * M_PI * 1000.0 * t)));
    }
    return x;
}

bool startsWith (const std::string& text, const std::string& start) { return text.rfind (start, 0) == 0; }

// Drifting model peaks the follower holds beat by beat.
tc::Frames followable()
{
    std::vector<double> beats;
    double t = 0.5;
    // The tempo swings between 94 and 106 BPM, about one full swing over the 64 beats. After the
    // loop t lies one beat past the last, so the frames run on beyond it.
    for (int i = 0; i < 64; ++i, t += 60.0 / (100.0 + 6.0 * std::sin (i / 10.0)))
        beats.push_back (t);
    const int n = syn::framesFor (t + 1.0);
    return { syn::logitBumps (beats, { 4.0 }, n), syn::downbeatCurve (beats, 4, 0, n) };
}

// A vocal tracker's result made by hand, so afterVocal() can be tested without audio. A single
// beat has no spacing, so its tempo is 0. The one note shows later whether the grid was passed on
// untouched.
tc::Grid vocalGrid (int kind, bool steady, bool loose, int beats)
{
    tc::Grid g;
    g.kind = kind;
    g.steady = steady;
    g.loose = loose;
    g.beats = syn::steadyBeats (90, beats, 1.0);
    g.tempo = beats > 1 ? 90.0 : 0.0;
    g.notes = { "the vocal tracker's own note" };
    return g;
}
} // namespace

TEST (TrackerChoice, LowEndShareOfKnownMixes)
{
    struct Case
    {
        const char* name;
        std::vector<float> mono;
        double share, tolerance;
    };
    // Silence has no low end, while a signal too short to measure counts as all low end and so
    // goes to the full-track tracker.
    const Case cases[] = {
        { "all at 60 Hz", twoTones (1.0, 3.0), 1.0, 1e-3 },
        { "all at 1 kHz", twoTones (0.0, 3.0), 0.0, 1e-4 },
        { "a fifth below 120 Hz", twoTones (0.2, 3.0), 0.2, 0.01 },
        { "silence", std::vector<float> ((size_t) (3 * rate), 0.0f), 0.0, 0.0 },
        { "shorter than one frame", std::vector<float> (8191, 0.0f), 1.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lowEndShare (c.mono, rate), c.share, c.tolerance) << c.name;

    // Quiet stretches don't vote: a bass line with pauses of hiss between its notes.
    auto bassWithPauses = twoTones (1.0, 6.0);
    // Seconds 2 and 5 of the six become faint hiss. If each frame's share had an equal vote, the
    // result would fall to about two thirds; weighed by energy, it stays above 0.99.
    for (size_t i = 0; i < bassWithPauses.size(); ++i)
        if ((i / (size_t) rate) % 3 == 2)
            bassWithPauses[i] = 1e-4f * std::sin (2.0 * M_PI * 3000.0 * (double) i / rate);
    EXPECT_GT (lowEndShare (bassWithPauses, rate), 0.99);
}

TEST (TrackerChoice, OnePercentOfLowEndMakesAFullTrack)
{
    EXPECT_TRUE (tc::detail::hasLowEnd (0.01));
    EXPECT_FALSE (tc::detail::hasLowEnd (0.0099));
    // NaN compares false with everything, so it gets through only while the rule amounts to "not
    // below 0.01".
    EXPECT_TRUE (tc::detail::hasLowEnd (std::numeric_limits<double>::quiet_NaN()));
}

TEST (TrackerChoice, RoutesByLowEnd)
{
    const auto frames = followable();
    // The frames come 50 to the second, so the audio is made as long as they are. Both halves of
    // the test use the same frames, and only the low end differs.
    const double seconds = (double) frames.beat.size() / 50.0;

    const auto withLowEnd = syn::groove (128, seconds, rate, true);
    const auto full = tc::detail::chooseTracker (tc::detail::Attacks (withLowEnd, rate, tc::resample), frames,
                                                 "Song 128bpm");
    EXPECT_EQ (full.route, Route::fullTrack);
    ASSERT_FALSE (full.grid.notes.empty());
    EXPECT_TRUE (std::regex_match (full.grid.notes[0],
                                   std::regex (R"(a full track \(\d+\.\d\d% of the energy below 120 Hz\))")))
        << full.grid.notes[0];

    const auto withoutLowEnd = syn::groove (128, seconds, rate, false);
    const auto vocal = tc::detail::chooseTracker (tc::detail::Attacks (withoutLowEnd, rate, tc::resample), frames,
                                                  "Song");
    // Either of the other two routes is fine here, because these frames are ones the follower can
    // hold.
    EXPECT_NE (vocal.route, Route::fullTrack);
    ASSERT_FALSE (vocal.grid.notes.empty());
}

TEST (TrackerChoice, TheFollowerStepsInOnlyWhenTheVocalGridFails)
{
    struct Case
    {
        const char* name;
        tc::Grid vocal;
        tc::Frames frames;
        bool followed;
        const char* reading;
    };
    const auto drift = followable();
    // The vocal grid stays when it is steady, not loose and has more than one beat. The last row
    // has a poor vocal grid but empty frames, so the follower has nothing to work on and the vocal
    // grid is kept after all.
    const Case cases[] = {
        { "a clean steady vocal grid stays", vocalGrid (tc::Grid::vocal, true, false, 40), drift, false, nullptr },
        { "a loose one gives way", vocalGrid (tc::Grid::vocal, true, true, 40), drift,
          true, "the vocal reading: loose timing (90.00 BPM)" },
        { "a speech gives way", vocalGrid (tc::Grid::speech, false, false, 40), drift,
          true, "the vocal reading: a speech (90.00 BPM)" },
        { "one beat gives way", vocalGrid (tc::Grid::vocal, true, false, 1), drift,
          true, "the vocal reading: nothing (0.00 BPM)" },
        { "a follower that fails is dropped", vocalGrid (tc::Grid::speech, false, false, 40), tc::Frames {},
          false, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto routed = tc::detail::afterVocal (c.vocal, c.frames);
        const auto& grid = routed.grid;
        const std::string headline = tc::detail::headline (routed.route);
        EXPECT_EQ (routed.route, c.followed ? Route::followed : Route::vocal) << c.name;
        if (c.followed)
        {
            EXPECT_EQ (headline, "no low end and no drums: a song played without a click") << c.name;
            EXPECT_EQ (grid.kind, tc::Grid::fullTrack) << c.name;
            EXPECT_TRUE (grid.steady) << c.name;
            ASSERT_GE (grid.notes.size(), 2u) << c.name;
            // The rejected vocal reading comes first, with its reason and tempo, and the
            // follower's own note after it.
            EXPECT_EQ (grid.notes[0], c.reading) << c.name;
            EXPECT_TRUE (startsWith (grid.notes[1], "no drums: followed beat by beat")) << c.name;
        }
        else
        {
            EXPECT_EQ (headline, "no low end: a vocal") << c.name;
            // A follower that was tried and failed leaves no trace: kind, beats and notes are
            // those that went in.
            EXPECT_EQ (grid.kind, c.vocal.kind) << c.name;
            EXPECT_EQ (grid.beats, c.vocal.beats) << c.name;
            EXPECT_EQ (grid.notes, c.vocal.notes) << c.name;
        }
    }
}
