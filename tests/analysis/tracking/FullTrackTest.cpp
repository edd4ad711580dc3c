/*
 * Runs the whole-track beat tracker on click audio whose beat times are known and compares the
 * resulting grid with them. Each case turns a list of beats into audio plus matching beat and
 * downbeat curves, then hands both to trackFull. The first test expects tempo, meter and the 1 to
 * be recovered, the second expects an empty grid with a stated reason. Notes are compared by their
 * opening words where the rest depends on measured figures.
 */
#include "analysis/tracking/FullTrack.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "analysis/tracking/TrackingPrimitives.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

// The clicks are made at this rate and Attacks is told the same one; two different rates would
// stretch the attack times against the beat curves.
constexpr double rate = 22050.0;

/** A synthetic track: kicks at the true beats, and a model that hears every beat and the
    1 every beatsPerBar beats from beat `first`. */
struct Track
{
    std::vector<double> truth;
    std::vector<float> mono;
    Frames frames;

    // The body reads truth and not beats, because beats has already been moved from.
    Track (std::vector<double> beats, int beatsPerBar, int first) : truth (std::move (beats))
    {
        syn::ClickOptions options;
        options.sampleRate = rate;
        options.lowEnd = 0.5;
        mono = syn::clicks (truth, options);
        // The curve length follows from the audio length, so sound and curves cover the same time.
        const int count = syn::framesFor ((double) mono.size() / rate);
        frames.beat = syn::logitBumps (truth, { 4.0 }, count);
        frames.downbeat = syn::downbeatCurve (truth, beatsPerBar, first, count);
    }
};

// With a start position of 0, rfind can match only at the beginning, so the rest of the text is
// not searched.
bool startsWith (const std::string& text, const std::string& prefix) { return text.rfind (prefix, 0) == 0; }

TEST (TrackFull, FindsTempoMeterAndTheOneOnSyntheticTracks)
{
    struct Case
    {
        const char* name;
        std::vector<double> beats;
        // The index of the first beat that is a 1, counted from zero; the grid's one must equal
        // it.
        int beatsPerBar, first;
        bool machineTimed;
        const char* firstNote;
        const char* lastNote;
    };
    // The tempo step of 2.5 % must give two straight pieces, while the drummer's uneven hits must
    // give a marker per beat. The slow case has a beat every 60 / 32 = 1.875 s and must still be
    // accepted.
    const Case cases[] = {
        { "machine loop", syn::steadyBeats (120.0, 200, 0.5), 4, 1, true,
          "machine-timed: one straight line through the attacks (120.000 BPM)", "bar vote " },
        { "tempo step", syn::tempoStep (120.0, 120, 123.0, 120, 0.5), 4, 0, true,
          "machine-timed: 2 straight stretches through the attacks", "bar vote " },
        { "live drummer", syn::liveDrummer (100.0, 160, 0.6, 0.008, 0.002, 7), 4, 2, false, "a marker per beat (", "bar vote " },
        { "3/4 waltz", syn::steadyBeats (90.0, 150, 0.4), 3, 0, true,
          "machine-timed: one straight line through the attacks (90.000 BPM)", "bar vote " },
        { "slow beat", syn::steadyBeats (32.0, 48, 0.5), 4, 0, true,
          "machine-timed: one straight line through the attacks (32.000 BPM)", "bar vote " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Track track (c.beats, c.beatsPerBar, c.first);
        const auto grid = trackFull (detail::Attacks (track.mono, rate, tc::resample), track.frames);

        EXPECT_EQ (grid.kind, Grid::fullTrack);
        // Steady does not mean machine-timed: the live drummer's grid is steady too.
        EXPECT_TRUE (grid.steady);
        EXPECT_EQ (grid.machineTimed, c.machineTimed);
        EXPECT_EQ (grid.beatsPerBar, c.beatsPerBar);
        // The expected tempo is measured from the true beats, so the drummer and the tempo step
        // need no figure of their own.
        EXPECT_NEAR (grid.tempo, beatsTempo (track.truth, 0), 0.05);
        ASSERT_EQ (grid.beats.size(), track.truth.size());
        EXPECT_EQ (grid.one, c.first);
        // Stops the test here, since front and back on an empty list are undefined.
        ASSERT_FALSE (grid.notes.empty());
        EXPECT_TRUE (startsWith (grid.notes.front(), c.firstNote)) << grid.notes.front();
        EXPECT_TRUE (startsWith (grid.notes.back(), c.lastNote)) << grid.notes.back();
    }
}

TEST (TrackFull, EndsEarlyWithTooFewBeats)
{
    struct Case
    {
        const char* name;
        std::vector<double> beats;
    };
    // At 29 BPM the beats are about 2.07 s apart and must be refused, so together with the
    // accepted 32 BPM above this brackets the slowest usable tempo.
    const Case cases[] = { { "seven beats", syn::steadyBeats (120.0, 7, 0.5) },
                           { "no model output", {} },
                           // stray peaks of a low voice, evenly spaced: no listener taps this
                           { "a beat every 4.7 s", syn::steadyBeats (12.8, 20, 0.5) },
                           { "just under 30 BPM", syn::steadyBeats (29.0, 24, 0.5) } };
    for (const auto& c : cases)
    {
        const Track track (c.beats, 4, 0);
        auto frames = track.frames;
        // Without beats the curves are dropped altogether, so the tracker also meets frames of
        // length zero.
        if (c.beats.empty())
            frames = {};
        const auto grid = trackFull (detail::Attacks (track.mono, rate, tc::resample), frames);
        // The kind is set even when tracking gives up; steady and the empty beats show the
        // failure.
        EXPECT_EQ (grid.kind, Grid::fullTrack) << c.name;
        EXPECT_FALSE (grid.steady) << c.name;
        EXPECT_TRUE (grid.beats.empty()) << c.name;
        EXPECT_TRUE (grid.checks.empty()) << c.name;
        EXPECT_EQ (grid.beatsPerBar, 4) << c.name;
        EXPECT_EQ (grid.tempo, 0.0) << c.name;
        ASSERT_FALSE (grid.notes.empty()) << c.name;
        EXPECT_EQ (grid.notes.back(), "too few beats found") << c.name;
    }
}

} // namespace
