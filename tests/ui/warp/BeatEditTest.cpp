#include "ui/warp/BeatEdit.h"

#include "analysis/audio/AudioFormats.h"
#include "analysis/audio/Resampler.h"
#include "analysis/tracking/TrackingPrimitives.h"
#include "support/AudioFiles.h"
#include "support/Synthetic.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using tc::Grid;
namespace beatedit = tc::beatedit;

// Five beats half a second apart from 1 s; analysed intervals are all 0.5 s.
Grid fiveBeats()
{
    Grid g;
    g.beats = { 1.0, 1.5, 2.0, 2.5, 3.0 };
    g.tempo = 120.0;
    g.checks = { { 1.4, 1.6, 1, false }, { 2.9, 3.1, 2, false } };
    return g;
}

// A marker keeps a quarter of its analysed interval from where each neighbour is now; the
// ends may go half an interval past their analysed times; nothing else moves anything.
TEST (BeatEdit, MoveKeepsTheBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<double> five = fiveBeats().beats;
    struct Case
    {
        const char* what;
        std::vector<double> analysed;
        std::vector<double> now; // after earlier moves; empty: as analysed, no snapshot yet
        int index;
        double to;
        std::vector<double> after;
    };
    const Case cases[] = {
        { "free inside its room", five, {}, 2, 2.1, { 1.0, 1.5, 2.1, 2.5, 3.0 } },
        { "first marker far left", five, {}, 0, -5.0, { 0.75, 1.5, 2.0, 2.5, 3.0 } },
        { "first marker right, up to its neighbour", five, {}, 0, 9.0, { 1.375, 1.5, 2.0, 2.5, 3.0 } },
        { "last marker far right", five, {}, 4, 99.0, { 1.0, 1.5, 2.0, 2.5, 3.25 } },
        { "last marker left, up to its neighbour", five, {}, 4, 0.0, { 1.0, 1.5, 2.0, 2.5, 2.625 } },
        { "against a moved neighbour", five, { 1.0, 1.5, 2.0, 2.3, 3.0 }, 2, 9.0, { 1.0, 1.5, 2.175, 2.3, 3.0 } },
        { "no room between moved neighbours", five, { 1.0, 1.9, 2.0, 2.1, 3.0 }, 2, 2.05, { 1.0, 1.9, 2.0, 2.1, 3.0 } },
        { "NaN", five, {}, 2, nan, five },
        { "infinity", five, {}, 2, inf, five },
        { "negative index", five, {}, -1, 1.2, five },
        { "index past the end", five, {}, 5, 1.2, five },
        { "one beat", { 1.0 }, {}, 0, 1.2, { 1.0 } },
        { "no beats", {}, {}, 0, 1.2, {} },
    };
    for (const auto& c : cases)
    {
        Grid g;
        g.beats = c.now.empty() ? c.analysed : c.now;
        if (! c.now.empty())
            g.analysedBeats = c.analysed;
        beatedit::move (g, c.index, c.to);
        ASSERT_EQ (g.beats.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < g.beats.size(); ++i)
            EXPECT_DOUBLE_EQ (g.beats[i], c.after[i]) << c.what << " beat " << i;
    }
}

// The first move takes the snapshot; later moves keep it.
TEST (BeatEdit, FirstMoveTakesTheSnapshot)
{
    auto g = fiveBeats();
    beatedit::move (g, 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE (g.analysedBeats.empty()); // a refused move takes nothing

    beatedit::move (g, 1, 1.6);
    EXPECT_EQ (g.analysedBeats, fiveBeats().beats);
    EXPECT_EQ (g.analysedChecks, fiveBeats().checks);
    EXPECT_EQ (g.analysedTempo, 120.0);
    beatedit::move (g, 1, 1.7);
    EXPECT_EQ (g.analysedBeats, fiveBeats().beats);
    EXPECT_TRUE (g.moved (1));
}

// settle: without a moved beat the analysis comes back whole and the snapshot goes; with
// one the tempo is fitted again and only the checks away from moved beats stay.
TEST (BeatEdit, Settle)
{
    {
        auto g = fiveBeats();
        beatedit::move (g, 1, 1.6);
        g.checks.clear();
        g.tempo = 99.0;
        beatedit::move (g, 1, 1.5); // back exactly
        beatedit::settle (g);
        EXPECT_TRUE (g.analysedBeats.empty());
        EXPECT_TRUE (g.analysedChecks.empty());
        EXPECT_EQ (g.analysedTempo, 0.0);
        EXPECT_EQ (g.tempo, 120.0);
        EXPECT_EQ (g.checks, fiveBeats().checks);
        EXPECT_EQ (g.movedCount(), 0);
    }
    {
        auto g = fiveBeats();
        g.checks = { { 1.0, 1.2, 1, false },  // holds neither time of the moved beat: stays
                     { 1.45, 1.55, 1, false }, // holds its analysed time 1.5: goes
                     { 1.6, 1.7, 1, true },    // holds its new time 1.65: goes
                     { 1.7, 2.0, 1, false } }; // past both: stays
        const auto analysedChecks = g.checks;
        beatedit::move (g, 1, 1.65);
        beatedit::settle (g);
        ASSERT_EQ (g.checks.size(), 2u);
        EXPECT_EQ (g.checks[0], analysedChecks[0]);
        EXPECT_EQ (g.checks[1], analysedChecks[3]);
        EXPECT_EQ (g.analysedChecks, analysedChecks);
        EXPECT_DOUBLE_EQ (g.tempo, tc::beatsTempo (g.beats, 0));
        EXPECT_NE (g.tempo, 120.0);
    }
    {
        auto g = fiveBeats();
        g.headBeats = 2; // the fit leaves out the leading beats
        beatedit::move (g, 0, 0.8);
        beatedit::settle (g);
        EXPECT_DOUBLE_EQ (g.tempo, 120.0);
    }
    {
        auto g = fiveBeats(); // no snapshot: nothing to settle
        g.tempo = 77.0;
        beatedit::settle (g);
        EXPECT_EQ (g.tempo, 77.0);
    }
}

TEST (BeatEdit, TidyOnes)
{
    struct Case
    {
        int one;
        std::vector<int> ones, tidy;
    };
    const Case cases[] = {
        { 3, { 7, 3, 7, 12 }, { 7 } },          // the 1 itself, a duplicate, past the end
        { 0, { 9, 5, 2, 5 }, { 2, 5, 9 } },
        { 2, { 1, 2, -4 }, {} },
        { 0, {}, {} },
    };
    for (const auto& c : cases)
    {
        Grid g;
        g.beats.assign (10, 0.0);
        for (size_t i = 0; i < g.beats.size(); ++i)
            g.beats[i] = 0.5 * (double) i;
        g.one = c.one;
        g.setOnes = c.ones;
        beatedit::tidyOnes (g);
        EXPECT_EQ (g.setOnes, c.tidy);
    }
}

// Snapping reads the track through an open reader: a clear attack near the drop is found,
// none within 15 ms leaves the time, the track's end is too close to judge, and no reader
// means unreadable.
TEST (BeatEdit, SnapToAttack)
{
    tc::test::TempFolder temp;
    const double rate = 44100.0;
    const auto mono = tc::synthetic::quietClicks ({ 1.0, 2.0 }, rate, 4.0);
    const auto monoFile = temp.file ("mono.wav"), stereoFile = temp.file ("stereo.wav");
    ASSERT_TRUE (tc::synthetic::writeWav (monoFile, { mono }, rate));
    // The attack in one channel only still shows in the mix.
    ASSERT_TRUE (tc::synthetic::writeWav (stereoFile, { std::vector<float> (mono.size(), 0.0f), mono }, rate));
    // Above 48 kHz the analysis hears the track at 48 kHz: so does the snap, on the same
    // samples (its frames start from the drop, so it lands within one 32-sample hop).
    const double highRate = 192000.0;
    const auto high = tc::synthetic::quietClicks ({ 1.0, 2.0 }, highRate, 4.0);
    const auto highFile = temp.file ("high.wav");
    ASSERT_TRUE (tc::synthetic::writeWav (highFile, { high }, highRate, 32));
    const auto heard = tc::resample (high.data(), (int) high.size(), highRate, 48000.0);

    for (const auto& file : { monoFile, stereoFile, highFile })
    {
        std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        struct Case
        {
            double at;
            bool found;
            double near;
        };
        const Case cases[] = {
            { 1.008, true, 1.0 },   // 8 ms late: onto the click
            { 1.990, true, 2.0 },   // 10 ms early
            { 1.030, false, 1.030 }, // nothing within 15 ms
            { 3.995, false, 3.995 }, // too close to the end to judge
            { std::numeric_limits<double>::quiet_NaN(), false, 0.0 },
        };
        for (const auto& c : cases)
        {
            bool found = true, readable = false;
            const double t = beatedit::snapToAttack (reader.get(), c.at, found, &readable);
            EXPECT_EQ (found, c.found) << file.getFileName() << " " << c.at;
            EXPECT_TRUE (readable);
            if (std::isnan (c.at))
                EXPECT_TRUE (std::isnan (t));
            else if (c.found)
                EXPECT_NEAR (t, c.near, 0.002) << file.getFileName() << " " << c.at;
            else
                EXPECT_EQ (t, c.at);
            if (file == highFile && std::isfinite (c.at))
            {
                std::vector<double> analysed { c.at };
                tc::detail::snapToOnsets (analysed, heard, 48000.0, nullptr, 0.015);
                EXPECT_NEAR (t, analysed[0], 32.0 / 48000.0) << c.at;
            }
        }
    }

    bool found = true, readable = true;
    EXPECT_EQ (beatedit::snapToAttack (nullptr, 1.008, found, &readable), 1.008);
    EXPECT_FALSE (found);
    EXPECT_FALSE (readable);
    EXPECT_EQ (beatedit::snapToAttack (nullptr, 1.008, found, nullptr), 1.008);
}

} // namespace
