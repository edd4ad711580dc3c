#include "analysis/tracking/VocalTracker.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "analysis/tracking/VocalDetail.h"
#include "support/Synthetic.h"
#include "support/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace syn = tc::synthetic;
using namespace tc::detail;

namespace
{
constexpr double rate = 22050.0;

bool hasNote (const tc::Grid& grid, const std::string& start)
{
    return std::any_of (grid.notes.begin(), grid.notes.end(),
                        [&] (const std::string& n) { return n.rfind (start, 0) == 0; });
}

std::string allNotes (const tc::Grid& grid)
{
    std::string text;
    for (const auto& n : grid.notes)
        text += n + "\n";
    return text;
}

struct Take
{
    std::vector<float> mono;
    tc::Frames frames;
    std::vector<double> beats;
};

/** A singer on a steady grid: a syllable on every beat but the one before each 1 (so each
    phrase starts on the 1), the model hearing the beats at beatHeight, downbeats on every
    fourth beat from beat `one`. */
Take sungTake (double bpm, double seconds, double beatHeight, int one = 1)
{
    Take take;
    const double start = 0.35;
    take.beats = syn::steadyBeats (bpm, (int) ((seconds - start - 0.3) * bpm / 60.0), start);

    std::vector<double> sung;
    for (size_t i = 0; i < take.beats.size(); ++i)
        if (((int) i - one + 1) % 4 != 0)
            sung.push_back (take.beats[i]);

    take.mono = syn::voice (syn::syllablesAt (sung, 0.2, 0.4), rate, seconds, 0.001);
    const int frameCount = syn::framesFor (seconds);
    take.frames.beat = syn::logitBumps (take.beats, { beatHeight }, frameCount);
    take.frames.downbeat = syn::downbeatCurve (take.beats, 4, one, frameCount, 3.0, -4.0);
    return take;
}

/** A singer whose parts drift: in every 112 beats, 48 sung on the beat the model hears
    faintly, then 64 sung sparsely (every other beat) and 100 ms late. */
Take driftingTake (double bpm, double seconds)
{
    auto take = sungTake (bpm, seconds, -1.8);
    std::vector<double> sung;
    for (size_t i = 0; i < take.beats.size(); ++i)
    {
        const auto place = i % 112;
        if (place < 48 && i % 4 != 0)
            sung.push_back (take.beats[i]);
        else if (place >= 48 && i % 2 == 0)
            sung.push_back (take.beats[i] + 0.1);
    }
    take.mono = syn::voice (syn::syllablesAt (sung, 0.2, 0.4), rate, seconds, 0.001);
    return take;
}

/** Free speech: syllables at irregular times, the model now and then hearing a weak beat on one. */
Take spokenTake (double seconds, uint64_t seed)
{
    Take take;
    const auto times = syn::speechTimes (0.4, seconds - 0.5, seed);
    take.mono = syn::voice (syn::syllablesAt (times, 0.15, 0.4), rate, seconds, 0.001);
    const int frameCount = syn::framesFor (seconds);
    std::vector<double> heard;
    for (size_t i = 0; i < times.size(); i += 3)
        heard.push_back (times[i]);
    take.frames.beat = syn::logitBumps (heard, { -2.5 }, frameCount);
    take.frames.downbeat = syn::logitBumps ({}, {}, frameCount);
    return take;
}

} // namespace

TEST (VocalTracker, Verdicts)
{
    struct Case
    {
        const char* what;
        Take take;
        double fileTempo;
        int kind;
        bool steady, loose;
        double tempo; // 0: not checked
    };
    const Case cases[] = {
        { "steady vocal", sungTake (123.0, 50.0, 1.0), 0.0, tc::Grid::vocal, true, false, 123.0 },
        { "loose vocal", driftingTake (104.0, 130.0), 0.0, tc::Grid::vocal, true, true, 104.0 },
        { "speech", spokenTake (120.0, 17), 0.0, tc::Grid::speech, false, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto grid = tc::trackVocal (Attacks (c.take.mono, rate, tc::resample), c.take.frames, c.fileTempo);
        SCOPED_TRACE (std::string (c.what) + "\n" + allNotes (grid));
        EXPECT_EQ (grid.kind, c.kind);
        EXPECT_EQ (grid.steady, c.steady);
        EXPECT_EQ (grid.loose, c.loose);
        EXPECT_EQ (grid.beatsPerBar, 4);
        if (c.tempo > 0.0)
        {
            EXPECT_NEAR (grid.tempo, c.tempo, 0.003 * c.tempo);
        }
        EXPECT_TRUE (hasNote (grid, "bar repeat: "));
        EXPECT_TRUE (hasNote (grid, "constant grid "));
        EXPECT_TRUE (hasNote (grid, "the 1: vote "));
    }
}

TEST (VocalTracker, FindsTheOneFromDownbeatsAndPhraseStarts)
{
    for (int one : { 0, 1, 2, 3 })
    {
        const auto take = sungTake (112.0, 40.0, 1.0, one);
        const auto grid = tc::trackVocal (Attacks (take.mono, rate, tc::resample), take.frames, 0.0);
        SCOPED_TRACE (allNotes (grid));
        ASSERT_GE (grid.beats.size(), 8u);
        ASSERT_NEAR (grid.beats[0], take.beats[0], 0.02);
        EXPECT_EQ (grid.one, one);
        EXPECT_GT (grid.oneShare, 0.5);
        EXPECT_GT (grid.oneRatio, 2.0);
        // The first phrase starts one window (15 to 25 ms) before the first syllable; the
        // beat before the 1 is never sung.
        const double firstSyllable = take.beats[one == 1 ? 1 : 0];
        EXPECT_NEAR (grid.firstWord, firstSyllable - 0.02, 0.0051);
    }
}

TEST (VocalTracker, FileNameTempo)
{
    struct Case
    {
        const char* what;
        double bpm, fileTempo;
        const char* note;
    };
    const Case cases[] = {
        { "within 3 %: the file's tempo, fine-tuned", 121.5, 120.0, "tempo from the file name: 120 (fine-tuned within 3 %)" },
        { "a slow file tempo is searched unfolded", 76.0, 75.0, "tempo from the file name: 75 (fine-tuned within 3 %)" },
        { "the voice repeats its bar at its own tempo", 90.0, 120.0, "the file name says 120, but the vocal repeats its bar at 90.0" },
    };
    for (const auto& c : cases)
    {
        const auto take = sungTake (c.bpm, 50.0, 1.0);
        const auto grid = tc::trackVocal (Attacks (take.mono, rate, tc::resample), take.frames, c.fileTempo);
        SCOPED_TRACE (std::string (c.what) + "\n" + allNotes (grid));
        EXPECT_TRUE (hasNote (grid, c.note));
        EXPECT_NEAR (grid.tempo, c.bpm, 0.003 * c.bpm);
        EXPECT_EQ (grid.kind, tc::Grid::vocal);
    }
}

TEST (VocalTracker, EarlyEnds)
{
    // 3.5 s at 100 BPM (the file says so) holds fewer than 8 beats. Under 4 s nothing
    // repeats its bar, so the file's tempo stands.
    const auto take = sungTake (100.0, 3.5, 1.0);
    const auto shortGrid = tc::trackVocal (Attacks (take.mono, rate, tc::resample), take.frames, 100.0);
    EXPECT_TRUE (hasNote (shortGrid, "too short")) << allNotes (shortGrid);
    EXPECT_FALSE (shortGrid.steady);
    EXPECT_EQ (shortGrid.tempo, 0.0);
    EXPECT_EQ (shortGrid.kind, tc::Grid::vocal);
    EXPECT_FALSE (shortGrid.beats.empty());
    EXPECT_LT (shortGrid.beats.size(), 8u);

    // Nothing at all, and a sample rate that is no rate: no beats, no crash.
    for (double sampleRate : { rate, 0.0 })
    {
        const std::vector<float> none;
        const auto empty = tc::trackVocal (Attacks (none, sampleRate, tc::resample), {}, 0.0);
        EXPECT_FALSE (empty.steady);
        EXPECT_TRUE (empty.beats.empty());
        EXPECT_EQ (empty.kind, tc::Grid::vocal);
    }
}

TEST (VocalDetail, FoldAndTempiToTry)
{
    struct FoldCase
    {
        double bpm, folded;
    };
    const FoldCase folds[] = { { 75.0, 150.0 }, { 90.0, 90.0 }, { 180.0, 90.0 }, { 400.0, 100.0 }, { 0.0, 0.0 }, { -3.0, -3.0 } };
    for (const auto& f : folds)
        EXPECT_EQ (fold (f.bpm), f.folded) << f.bpm;
    EXPECT_TRUE (std::isinf (fold (INFINITY)));

    // From a best of 100: 50 and 200 lie out of range.
    EXPECT_EQ (tempiToTry ({ { 100.0, 2.0 } }), (std::vector<double> { 100.0, 66.67, 75.0, 133.33, 150.0 }));
    // From a best of 52: only 4/3, 3/2 and double, after the other first four candidates in range.
    EXPECT_EQ (tempiToTry ({ { 52.0, 2.0 }, { 120.004, 1.5 }, { 189.996, 1.0 }, { 190.01, 0.5 }, { 60.0, 0.1 } }),
               (std::vector<double> { 120.0, 190.0, 69.33, 78.0, 104.0 }));
    EXPECT_TRUE (tempiToTry ({}).empty());
}

TEST (VocalDetail, VerdictThresholds)
{
    struct Case
    {
        double contrast, share;
        bool steady, loose;
    };
    const Case cases[] = {
        { 0.05, 0.5, true, true },
        { 0.09, 0.5, true, false },
        { 0.03, 0.6, true, false },
        { 0.03, 0.59, false, false },
        { 0.04, 0.0, true, true },
    };
    for (const auto& c : cases)
    {
        const auto v = judgeGrid (c.contrast, c.share);
        EXPECT_EQ (v.steady, c.steady) << c.contrast << " " << c.share;
        EXPECT_EQ (v.loose, c.loose) << c.contrast << " " << c.share;
    }
}

TEST (VocalDetail, RefinementKeepsOnlyAClosePositivePeriod)
{
    const double period = 0.5, phase = 0.1;
    // Peaks on a line 0.4 % slower than the grid: the refinement follows them.
    std::vector<double> slower;
    for (int k = 0; k < 40; ++k)
        slower.push_back (0.1 + k * 0.502);
    const auto [p1, f1] = refineOnPeaks (slower, period, phase);
    EXPECT_NEAR (p1, 0.502, 1e-9);
    EXPECT_NEAR (f1, 0.1, 1e-9);

    // Eighteen peaks over only six beats, leaning from 55 ms early to 55 ms late: their line
    // runs 4.4 % slow, further than the fit searched, so the grid stays.
    std::vector<double> leaning;
    for (int k = 0; k < 6; ++k)
        for (int copy = 0; copy < 3; ++copy)
            leaning.push_back (phase + k * period - 0.055 + 0.022 * k);
    const auto [p2, f2] = refineOnPeaks (leaning, period, phase);
    EXPECT_EQ (p2, period);
    EXPECT_EQ (f2, phase);

    // Fifteen pairs are too few.
    const std::vector<double> few (slower.begin(), slower.begin() + 15);
    EXPECT_EQ (refineOnPeaks (few, period, phase), (std::pair<double, double> { period, phase }));
}

TEST (VocalDetail, VoteOfTheOne)
{
    const auto beats = syn::steadyBeats (120.0, 12, 1.0);
    // A phrase start on the last beat has no later beat: it counts at the last index (11,
    // position 3) and for the position after it (0).
    const auto onLast = voteVocalOne (beats, { 0.0, 0.0, 0.0, 0.0 }, { beats.back() });
    EXPECT_EQ (fractionalBeat (beats, beats.back()), 11.0);
    EXPECT_EQ (onLast.one, 0);
    EXPECT_NEAR (onLast.share, 0.5, 1e-12);
    EXPECT_NEAR (onLast.ratio, 1.0, 1e-12);

    EXPECT_NEAR (fractionalBeat (beats, 1.25), 0.5, 1e-12);

    // Without starts inside the beats the downbeat sums decide alone.
    const auto sumsOnly = voteVocalOne (beats, { 1.0, 3.0, 0.5, 0.5 }, { 0.2, 99.0 });
    EXPECT_EQ (sumsOnly.one, 1);
    EXPECT_NEAR (sumsOnly.share, 0.6, 1e-12);
    EXPECT_NEAR (sumsOnly.ratio, 3.0, 1e-12);

    // Nothing to go on: position 0, an even split.
    const auto nothing = voteVocalOne ({}, {}, {});
    EXPECT_EQ (nothing.one, 0);
    EXPECT_EQ (nothing.ratio, 9.9);
}
