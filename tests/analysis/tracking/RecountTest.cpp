#include "analysis/tracking/Recount.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "analysis/tracking/TrackingPrimitives.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

/** A 120 BPM grid of 100 beats whose tracked beats between grid beats 30 and 48 hold
    17 intervals instead of 18: two clusters of uneven intervals with an even off-beat
    stretch between them, so both clusters reach from beat 30 to grid beat 48. */
struct ShortStretch
{
    std::vector<double> grid = syn::steadyBeats (120.0, 100, 0.0);
    std::vector<double> beats;
    std::vector<float> beatLogits, downbeatLogits;

    explicit ShortStretch (int downbeatFirst = 0, bool downbeatsOnTrackedBeats = false)
    {
        for (int k = 0; k <= 30; ++k)
            beats.push_back (grid[(size_t) k]);
        double t = 15.0;
        for (double step : { 0.8, 0.3, 0.8 })
            beats.push_back (t += step);
        for (int m = 0; m < 10; ++m)
            beats.push_back (t += 0.5);
        for (double step : { 0.3, 0.9, 0.3, 0.6 })
            beats.push_back (t += step);
        for (int k = 49; k < 100; ++k)
            beats.push_back (grid[(size_t) k]);

        const int frames = syn::framesFor (grid.back() + 1.0);
        beatLogits = syn::logitBumps (grid, { 4.0 }, frames);
        downbeatLogits = syn::downbeatCurve (downbeatsOnTrackedBeats ? beats : grid, 4, downbeatFirst, frames);
    }
};

TEST (RecountSteadySides, SpreadsAStretchTheSidesAndTheOnesCountOneBeatLonger)
{
    // Both clusters share their anchors (beats 30 and 47): spread once, not twice.
    const ShortStretch track;
    detail::Spans spans;
    std::vector<std::string> notes;
    const auto peaks = detail::pickPeaks (track.beatLogits);
    const auto result = detail::recountSteadySides (track.beats, { peaks, track.beatLogits, track.downbeatLogits, 4 },
                                                    spans, notes);
    ASSERT_EQ (result.size(), track.grid.size());
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_NEAR (result[i], track.grid[i], 1e-9) << "beat " << i;
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "15-24s: 17 beats where both sides' grids and the model's 1s say 18: spread evenly");
    ASSERT_EQ (spans.size(), 1u);
}

TEST (RecountSteadySides, LeavesTheStretchWhenTheOnesDisagreeOrTheListIsShort)
{
    // Downbeats on every fourth tracked beat: both sides already agree on the 1.
    const ShortStretch agreeing (0, true);
    const ShortStretch track;
    const std::vector<double> shortList (track.beats.begin(), track.beats.begin() + 35);

    struct Case
    {
        const char* name;
        const ShortStretch& track;
        std::vector<double> beats;
    };
    const Case cases[] = { { "the 1s agree already", agreeing, agreeing.beats }, { "35 beats", track, shortList } };
    for (const auto& c : cases)
    {
        detail::Spans spans;
        std::vector<std::string> notes;
        const auto peaks = detail::pickPeaks (c.track.beatLogits);
        const auto result = detail::recountSteadySides (
            c.beats, { peaks, c.track.beatLogits, c.track.downbeatLogits, 4 }, spans, notes);
        EXPECT_EQ (result, c.beats) << c.name;
        EXPECT_TRUE (notes.empty()) << c.name;
    }
}

/** A 120 BPM grid of 100 beats with two off-beat stretches of 9 beats after grid beats 20
    and 46. The first comes back on the grid with its count right; the second comes back one
    beat short. Measured from beat 20, the first on-grid beat after the second stretch is one
    beat off, so the first stretch's run finds its end past the second's anchor: the two
    mending runs overlap. */
struct OverlappingRuns
{
    std::vector<double> grid = syn::steadyBeats (120.0, 100, 0.0);
    std::vector<double> beats;
    std::vector<float> beatLogits, downbeatLogits;

    OverlappingRuns()
    {
        const auto offBeats = [this] (int from)
        {
            for (int m = 0; m < 9; ++m)
                beats.push_back (grid[(size_t) (from + m)] + 0.25);
        };
        for (int k = 0; k <= 20; ++k)
            beats.push_back (grid[(size_t) k]);
        offBeats (20);
        for (int k = 30; k <= 46; ++k)
            beats.push_back (grid[(size_t) k]);
        offBeats (46);
        for (int k = 57; k < 100; ++k)
            beats.push_back (grid[(size_t) k]);

        const int frames = syn::framesFor (grid.back() + 1.0);
        beatLogits = syn::logitBumps (grid, { 4.0 }, frames);
        downbeatLogits = syn::downbeatCurve (grid, 4, 0, frames);
    }
};

TEST (MendBothWays, MendsOnlyTheLaterOfTwoOverlappingRuns)
{
    // Mending both would rewrite beats 47..56 twice, the second time at positions the first
    // mend had already moved.
    const OverlappingRuns track;
    detail::Spans spans;
    std::vector<std::string> notes;
    const auto peaks = detail::pickPeaks (track.beatLogits);
    const auto result = detail::mendBothWays (track.beats, { peaks, track.beatLogits, track.downbeatLogits, 4 }, spans,
                                              notes);

    for (size_t i = 1; i < result.size(); ++i)
        EXPECT_LT (result[i - 1], result[i]) << "beat " << i;
    EXPECT_EQ (notes, std::vector<std::string> { "23-28s: the beats ran between the model's beats; 10 beats where "
                                                 "the steady grid before it says 11: recounted" });

    auto expected = std::vector<double> (track.beats.begin(), track.beats.begin() + 47);
    expected.insert (expected.end(), track.grid.begin() + 47, track.grid.end());
    ASSERT_EQ (result.size(), expected.size());
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_NEAR (result[i], expected[i], 1e-6) << "beat " << i;
    EXPECT_EQ (spans.size(), 1u);
}

TEST (ClockVeto, KeepsTheBeatsOfAMachineTimedTrack)
{
    const auto beats = syn::steadyBeats (120.0, 120, 0.5);
    syn::ClickOptions options;
    options.sampleRate = 22050.0;
    options.lowEnd = 0.5;
    const auto clockAudio = syn::clicks (beats, options);

    auto mended = beats;
    mended[60] += 0.1;
    const std::vector<std::string> mendNotes { "30-40s: a mend" };

    std::vector<std::string> notes;
    const detail::Attacks clock (clockAudio, options.sampleRate, tc::resample);
    EXPECT_EQ (detail::clockVeto (beats, mended, clock, mendNotes, notes), beats);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "30-40s: a mend (not used: the track is on a clock, its attacks decide)");

    // A loose drummer has no clock: the mended beats stand.
    const auto loose = syn::liveDrummer (120.0, 120, 0.5, 0.015, 0.004, 3);
    notes.clear();
    const auto looseAudio = syn::clicks (loose, options);
    EXPECT_EQ (detail::clockVeto (loose, mended, detail::Attacks (looseAudio, options.sampleRate, tc::resample), mendNotes,
                                  notes),
               mended);
    EXPECT_EQ (notes, mendNotes);

    // Nothing mended: nothing said.
    notes.clear();
    EXPECT_EQ (detail::clockVeto (beats, mended, clock, {}, notes), beats);
    EXPECT_TRUE (notes.empty());
}

} // namespace
