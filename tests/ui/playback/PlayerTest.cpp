/*
 * Checks the player sample by sample: when clicks sound and how loud, how the music is ducked,
 * ramped and clipped, and how seeking, grid changes and closing behave. Most tests set up a
 * PlayerRig, start it, pull blocks by hand and compare the output with clicks rendered
 * independently here or with a gain worked out beforehand. Changes are made between two pulls, so
 * they take effect at a known block boundary. The last test plays a real file through the
 * read-ahead instead of the rig's buffer.
 */
#include "ui/playback/PlayerRig.h"

#include "analysis/audio/AudioFormats.h"
#include "support/AudioFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
using tc::Grid;
using tc::Player;
using tc::test::PlayerRig;
using tc::test::steadyGrid;

constexpr float defaultClickGain = 0.7f * 1.4125375f;   // metronome level times the quiet track's gain

// One click the output should contain, in samples from the first one pulled.
struct ExpectedClick
{
    int start;               // sample of the click's first value
    bool accent;
    int cutAt = INT_MAX;     // the first sample it no longer sounds
};

// The clicks written out from their definition: 50 ms of a decaying 1600 Hz (accent, 0.5)
// or 1000 Hz (0.33) sine.
std::vector<float> rendered (const std::vector<ExpectedClick>& clicks, int length, double rate, float gain)
{
    // Overlapping clicks add up. The loop stops at the buffer's end and at cutAt, whichever comes
    // first, so a click may begin near the end, but its start must not be negative.
    std::vector<float> out ((size_t) length, 0.0f);
    const int n = (int) (0.05 * rate);
    for (const auto& c : clicks)
        for (int i = 0; i < n && c.start + i < std::min (length, c.cutAt); ++i)
        {
            const double s = i / rate;
            const double v = (c.accent ? 0.5 : 0.33) * std::exp (-90.0 * s)
                             * std::sin (2.0 * M_PI * (c.accent ? 1600.0 : 1000.0) * s);
            out[(size_t) (c.start + i)] += (float) v * gain;
        }
    return out;
}

// The first sample where two renderings part, or -1.
int firstDifference (const std::vector<float>& got, const std::vector<float>& want, float tolerance = 2e-6f)
{
    // Only the common length is compared, because pull rounds up to whole blocks and may return
    // more than was asked for. The negated test makes a NaN count as a difference, which a plain >
    // would let through.
    for (size_t i = 0; i < std::min (got.size(), want.size()); ++i)
        if (! (std::abs (got[i] - want[i]) <= tolerance))
            return (int) i;
    return -1;
}

TEST (Player, ClicksFallOnTheBeatsWithTheAccentOnTheOne)
{
    struct Case
    {
        const char* name;
        double rate;
        int block;
    };
    // At 441 samples a block, beat 1 at 22050 is the first sample of block 50. With blocks of 37
    // one click of 2205 samples stretches over some 60 blocks, so its progress must carry over
    // from block to block.
    const Case cases[] = { { "44.1 kHz", 44100.0, 512 },
                           { "every beat on a block boundary", 44100.0, 441 },
                           { "48 kHz", 48000.0, 480 },
                           { "odd blocks", 44100.0, 37 } };
    for (const auto& c : cases)
    {
        // The music is silent, so the output is nothing but clicks. They peak below 0.5, under the
        // 0.9 where the soft clip begins to bend the sum.
        PlayerRig rig (c.rate, c.block, 10.0);
        rig.player.setGrid (steadyGrid (120.0, 20));
        rig.player.play();
        const int length = (int) (4.2 * c.rate);
        const auto got = rig.pull (length);

        std::vector<ExpectedClick> want;
        const int spacing = (int) (0.5 * c.rate);   // 120 BPM
        // 4.2 s hold beats 0 to 8, with accents on 0, 4 and 8.
        for (int k = 0; k * spacing < length; ++k)
            want.push_back ({ k * spacing, k % 4 == 0 });
        EXPECT_EQ (firstDifference (got, rendered (want, length, c.rate, defaultClickGain)), -1) << c.name;
        EXPECT_TRUE (rig.stereoMatches) << c.name;
        EXPECT_EQ (rig.player.accentClick.getNumSamples(), (int) (0.05 * c.rate)) << c.name;
    }
}

TEST (Player, AccentsFollowTheBarsAndTheSetOnes)
{
    struct Case
    {
        const char* name;
        int one;
        std::vector<int> setOnes;
        std::vector<int> accents;   // beat indices that get the higher click
    };
    // With the 1 on beat 2, beats 0 and 1 still click, only lower. A set 1 on beat 7 ends the bar
    // begun on 4 after three beats, and counting goes on from there to 11. A set 1 on beat 5 would
    // leave beat 4 as a bar of one, so beat 4 loses its accent and the first bar has five beats.
    const Case cases[] = {
        { "4/4 from the first beat", 0, {}, { 0, 4, 8 } },
        { "the 1 on the third beat", 2, {}, { 2, 6, 10 } },
        { "a set 1 makes a bar of 3", 0, { 7 }, { 0, 4, 7, 11 } },
        { "a set 1 one beat over a bar joins it", 0, { 5 }, { 0, 5, 9 } },
    };
    for (const auto& c : cases)
    {
        PlayerRig rig (44100.0, 512, 10.0);
        auto grid = steadyGrid (120.0, 20, 0.0, c.one);
        grid.setOnes = c.setOnes;
        rig.player.setGrid (grid);
        rig.player.play();
        const auto got = rig.pull (12 * 22050);

        std::vector<ExpectedClick> want;
        for (int k = 0; k < 12; ++k)
            want.push_back ({ k * 22050, std::find (c.accents.begin(), c.accents.end(), k) != c.accents.end() });
        EXPECT_EQ (firstDifference (got, rendered (want, 12 * 22050, 44100.0, defaultClickGain)), -1) << c.name;
    }
}

TEST (Player, MetronomeOffLetsTheSoundingClickFinish)
{
    PlayerRig rig (44100.0, 512, 10.0);
    rig.player.setGrid (steadyGrid (120.0, 20));
    rig.player.play();
    // Rounded up to 88 blocks, or 45056 samples: the switch falls 956 samples into a click that
    // lasts 2205. The click rings on to its end, and beat 3 at 66150 stays silent.
    auto got = rig.pull (44100 + 600);   // beat 2 (at 44100) has begun
    rig.player.metronomeOn = false;
    const auto rest = rig.pull (3 * 44100);
    got.insert (got.end(), rest.begin(), rest.end());

    const auto want = rendered ({ { 0, true }, { 22050, false }, { 44100, false } }, (int) got.size(), 44100.0,
                                defaultClickGain);
    EXPECT_EQ (firstDifference (got, want), -1);
}

TEST (Player, ReplacedGridCutsTheClickAndFollowsTheNewBeats)
{
    PlayerRig rig (44100.0, 512, 10.0);
    rig.player.setGrid (steadyGrid (120.0, 20));
    rig.player.play();
    auto got = rig.pull (87 * 512);   // 44544 samples: beat 2 (at 44100) is sounding
    // Unlike switching the metronome off, a new grid silences the click already sounding, here 444
    // samples in. The new beats at 0.25 and 0.75 s have passed and are not caught up.
    rig.player.setGrid (steadyGrid (120.0, 20, 0.25));
    const auto rest = rig.pull (2 * 44100);
    got.insert (got.end(), rest.begin(), rest.end());

    // The old beat 2 stops where the grid changed; the new grid clicks from its next beat,
    // 1.25 s (beat 2), on.
    const std::vector<ExpectedClick> want = { { 0, true },          { 22050, false },        { 44100, false, 44544 },
                                              { 55125, false },     { 77175, false },        { 99225, true },
                                              { 121275, false } };
    EXPECT_EQ (firstDifference (got, rendered (want, (int) got.size(), 44100.0, defaultClickGain)), -1);
}

// A marker dragged while playing: the next click sounds where the beat is now.
TEST (Player, DraggedBeatMovesTheNextClick)
{
    PlayerRig rig (44100.0, 512, 10.0);
    rig.player.setGrid (steadyGrid (120.0, 20));
    rig.player.play();
    auto got = rig.pull (52 * 512); // 26624 samples: beat 1 (at 22050) has sounded
    // Beat 2 moves from 1.0 to 1.1 s, sample 48510, and nothing may sound at its old place, 44100.
    // Beat 3 keeps its time.
    rig.player.moveBeat (2, 1.1);
    rig.player.moveBeat (20, 9.0); // no such beat: nothing
    rig.player.moveBeat (-1, 0.2);
    const auto rest = rig.pull (44100);
    got.insert (got.end(), rest.begin(), rest.end());

    const std::vector<ExpectedClick> want = { { 0, true }, { 22050, false }, { 48510, false }, { 66150, false } };
    EXPECT_EQ (firstDifference (got, rendered (want, (int) got.size(), 44100.0, defaultClickGain)), -1);
    EXPECT_EQ (rig.player.grid.beats.size(), 20u);

    // At 124 BPM, the tempo clickGrid gives a speech, the player's own beats match these, so beat
    // 2 can be compared directly to show that the move was ignored.
    auto speech = steadyGrid (124.0, 20);
    speech.kind = Grid::speech;
    rig.player.setGrid (speech);
    rig.player.moveBeat (2, 3.0); // the speech's clicks are the player's own
    EXPECT_EQ (rig.player.grid.beats[2], speech.beats[2]);
}

TEST (Player, ABusyGridLockCostsThatBlockItsClicksOnly)
{
    PlayerRig rig (44100.0, 512, 10.0, 0.25f);
    rig.player.setGrid (steadyGrid (120.0, 20));
    rig.player.play();
    std::vector<float> got;
    {
        // The message thread holds the lock: the audio side must not wait for it.
        const juce::SpinLock::ScopedLockType busy (rig.player.gridLock);
        // Exactly one block. This thread already holds the lock, so the call returns only if the
        // audio side gives up at once instead of waiting.
        got = rig.pull (512);
    }
    const auto rest = rig.pull (44100);
    got.insert (got.end(), rest.begin(), rest.end());

    // Beat 0 fell in the busy block and is lost; the music went on and beats 1 and 2 are on time.
    auto want = rendered ({ { 22050, false }, { 44100, false } }, (int) got.size(), 44100.0, defaultClickGain);
    // The music is a constant 0.25 and plays in the busy block too, so it is added to every
    // sample.
    for (auto& x : want)
        x += 0.25f;
    EXPECT_EQ (firstDifference (got, want), -1);
}

TEST (Player, ClickGainIsTheLevelTimesTheTrackGainWithinLimits)
{
    struct Case
    {
        float level, clickGain, expected;
    };
    // The product is limited to 0 to 1.8: 1.0 * 1.9952623 is cut to 1.8, and a negative or
    // non-finite level gives silence. Even at the cap an accent stays under 0.5 * 1.8 = 0.9, so
    // the soft clip leaves its shape alone.
    const Case cases[] = { { 0.7f, 1.4125375f, 0.7f * 1.4125375f },
                           { 1.0f, 1.9952623f, 1.8f },   // capped
                           { 0.0f, 1.9952623f, 0.0f },
                           { -1.0f, 1.4125375f, 0.0f },
                           { NAN, 1.4125375f, 0.0f },
                           { INFINITY, 1.4125375f, 0.0f } };
    for (const auto& c : cases)
    {
        PlayerRig rig (44100.0, 512, 2.0);
        rig.player.metronomeLevel = c.level;
        rig.player.clickGain = c.clickGain;
        rig.player.setGrid (steadyGrid (120.0, 8));
        rig.player.play();
        // Long enough for the whole click of 2205 samples and the silence after it, short of beat
        // 1 at 22050.
        const auto got = rig.pull (4096);
        EXPECT_EQ (firstDifference (got, rendered ({ { 0, true } }, 4096, 44100.0, c.expected)), -1) << c.level;
    }
}

TEST (Player, TrackLevelsComeFromTheLoudness)
{
    struct Case
    {
        float loudness, clickGain, duck;
    };
    // Between -16 and -10 the values fit a straight line in dB: at -13, halfway, the click gain is
    // 4.5 dB (1.6788) and the duck 1.5 dB. Outside that range the end values hold. Anything not
    // finite, even plus infinity, counts as a quiet track.
    const Case cases[] = { { -30.0f, 1.4125375f, 0.0f }, { -16.0f, 1.4125375f, 0.0f }, { -13.0f, 1.6788040f, 1.5f },
                           { -10.0f, 1.9952623f, 3.0f }, { 0.0f, 1.9952623f, 3.0f },    { -100.0f, 1.4125375f, 0.0f },
                           { NAN, 1.4125375f, 0.0f },    { -INFINITY, 1.4125375f, 0.0f }, { INFINITY, 1.4125375f, 0.0f } };
    for (const auto& c : cases)
    {
        const auto levels = Player::levelsFor (c.loudness);
        EXPECT_NEAR (levels.clickGain, c.clickGain, 1e-5f) << c.loudness;
        EXPECT_NEAR (levels.duck, c.duck, 1e-6f) << c.loudness;

        Player player;
        // setLoudness has to store just what levelsFor returns, hence the exact comparison.
        player.setLoudness (c.loudness);
        EXPECT_EQ (player.clickGain.load(), levels.clickGain);
        EXPECT_EQ (player.duck.load(), levels.duck);
    }
}

TEST (Player, MusicIsDuckedUnderTheMetronomeAndScaledByItsLevel)
{
    struct Case
    {
        const char* name;
        float duck, metronomeLevel;
        bool metronomeOn;
        float musicLevel;
        float gainDb;   // 20 log10 of the music's gain; -1000 for silence
    };
    // The duck in dB is duck * level / 0.7, at most 3: at level 0.35 it is 3 * 0.5 = 1.5. The
    // music level is squared, so 0.5 gives 0.25, and it is held between 0 and 1. A metronome level
    // that is not a number means no duck, a music level that is not a number means full level.
    const Case cases[] = {
        { "loud track, level 1", 3.0f, 1.0f, true, 1.0f, -3.0f },      // min (3, 3 / 0.7)
        { "loud track, level 0.35", 3.0f, 0.35f, true, 1.0f, -1.5f },
        { "default level ducks by the duck", 1.5f, 0.7f, true, 1.0f, -1.5f },
        { "metronome off", 3.0f, 1.0f, false, 1.0f, 0.0f },
        { "quiet track", 0.0f, 1.0f, true, 1.0f, 0.0f },
        { "metronome level not a number", 3.0f, NAN, true, 1.0f, 0.0f },
        { "music at half", 0.0f, 0.7f, true, 0.5f, -12.0412f },         // 0.25
        { "music above full", 0.0f, 0.7f, true, 2.0f, 0.0f },
        { "music below 0", 0.0f, 0.7f, true, -1.0f, -1000.0f },
        { "music not a number", 0.0f, 0.7f, true, NAN, 0.0f },
        { "both", 3.0f, 1.0f, true, 0.5f, -15.0412f },
    };
    for (const auto& c : cases)
    {
        // No grid is set, so even with the metronome on there are no clicks and the output is the
        // music times its gain.
        PlayerRig rig (44100.0, 512, 2.0, 0.5f);
        rig.player.duck = c.duck;
        rig.player.metronomeLevel = c.metronomeLevel;
        rig.player.metronomeOn = c.metronomeOn;
        rig.player.musicLevel = c.musicLevel;
        rig.player.play();
        const auto got = rig.pull (1024);
        const float want = c.gainDb <= -1000.0f ? 0.0f : 0.5f * std::pow (10.0f, c.gainDb / 20.0f);
        EXPECT_NEAR (got.front(), want, 1e-5f) << c.name;   // the start of playback jumps to the gain
        EXPECT_NEAR (got.back(), want, 1e-5f) << c.name;
    }
}

TEST (Player, MusicLevelMovesThroughA50MillisecondRamp)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        PlayerRig rig (rate, 256, 2.0, 0.5f);
        rig.player.metronomeOn = false;
        rig.player.play();
        // The first block settles the gain at 1; without it the new level would count as the start
        // of playback and be jumped to.
        rig.pull (256);
        rig.player.musicLevel = 0.5f;   // gain 1 to 0.25
        const auto got = rig.pull (4096);

        const int steps = (int) std::floor (0.05 * rate);   // 2205 or 2400
        for (int i = 0; i < steps; ++i)
        {
            // The first sample has already moved one step and the last one lands on 0.5 * 0.25 =
            // 0.125. The ramp is far longer than a block of 256, so it has to continue across
            // blocks.
            const float want = 0.5f * (1.0f - 0.75f * (float) (i + 1) / (float) steps);
            ASSERT_NEAR (got[(size_t) i], want, 3e-5f) << rate << " " << i;   // the ramp sums in float
        }
        for (size_t i = (size_t) steps; i < got.size(); ++i)
            ASSERT_NEAR (got[i], 0.125f, 1e-6f) << rate << " " << i;
    }
}

TEST (Player, PlaybackAfterASeekStartsAtTheTargetGain)
{
    PlayerRig rig (44100.0, 256, 4.0, 0.5f);
    rig.player.metronomeOn = false;
    rig.player.play();
    rig.pull (256);
    rig.player.musicLevel = 0.5f;
    // The level changed just before would normally ramp from 1, giving a first sample near 0.5.
    // The seek drops the ramp, so the first sample is already 0.5 * 0.25 = 0.125.
    rig.player.seek (1.0);
    EXPECT_DOUBLE_EQ (rig.player.position(), 1.0);
    const auto got = rig.pull (256);
    EXPECT_NEAR (got.front(), 0.125f, 1e-6f);
}

TEST (Player, SeekStaysInsideTheTrack)
{
    PlayerRig rig (44100.0, 256, 4.0);
    // Targets are held between 0 and 10 ms before the end, so 4.0 and 99.0 both land on 3.99. A
    // target that is not a number goes to the start.
    const std::pair<double, double> cases[] = { { -3.0, 0.0 }, { NAN, 0.0 }, { 2.5, 2.5 }, { 4.0, 3.99 }, { 99.0, 3.99 } };
    for (const auto& [to, at] : cases)
    {
        rig.player.seek (to);
        EXPECT_NEAR (rig.player.position(), at, 1.0 / 44100.0) << to;
    }
}

TEST (Player, SoftClipKeepsTheSumWithinFullScale)
{
    // Up to 0.9 the sum passes unchanged; beyond it the result is 0.9 + 0.1 * tanh ((x - 0.9) /
    // 0.1), with the sign kept. For 1.5 that is tanh (6). Even 40 comes out no higher than 1, and
    // a sample that is not finite becomes 0 instead of reaching the device.
    const std::pair<float, float> cases[] = {
        { 1.5f, 0.9f + 0.1f * std::tanh (6.0f) },   // about 0.9999988
        { -1.5f, -(0.9f + 0.1f * std::tanh (6.0f)) },
        { 0.9f, 0.9f },
        { 0.95f, 0.9f + 0.1f * std::tanh (0.5f) },
        { -0.5f, -0.5f },
        { 40.0f, 1.0f },
        { NAN, 0.0f },
        { INFINITY, 0.0f },
        { -INFINITY, 0.0f },
    };
    for (const auto& [in, want] : cases)
    {
        PlayerRig rig (44100.0, 256, 1.0, in);
        rig.player.metronomeOn = false;
        rig.player.play();
        const auto got = rig.pull (256);
        EXPECT_NEAR (got[100], want, 2e-7f) << in;
        EXPECT_LE (std::abs (got[100]), 1.0f) << in;
    }
}

TEST (Player, StoppedPlayerSchedulesNothing)
{
    PlayerRig rig (44100.0, 512, 4.0);
    rig.player.setGrid (steadyGrid (120.0, 8));
    // The grid has a beat at 0, which would click in the very first block if a stopped player
    // scheduled anything.
    const auto got = rig.pull (44100);   // never started
    EXPECT_EQ (firstDifference (got, std::vector<float> (got.size(), 0.0f)), -1);
    EXPECT_EQ (rig.player.playhead, 0.0);
}

TEST (Player, GridsThatCannotClickLeaveTheMusicAlone)
{
    // One beat gives no interval to click by, even with a tempo set; like the empty grid it must
    // yield no clicks and leave the music unchanged.
    Grid one;
    one.beats = { 0.0 };
    one.tempo = 120.0;
    for (const auto& grid : { Grid {}, one })
    {
        PlayerRig rig (44100.0, 512, 2.0, 0.25f);
        rig.player.setGrid (grid);
        rig.player.play();
        const auto got = rig.pull (44100);
        EXPECT_EQ (firstDifference (got, std::vector<float> (got.size(), 0.25f)), -1);
    }
}

TEST (Player, SpeechClicksOnASteadyGridWithTheFirstWordOnTheOne)
{
    constexpr double p = 60.0 / 124.0;
    struct Case
    {
        double firstWord, duration;
        double first;   // the first beat
        size_t count;
        int one;
    };
    // The first beat is the word's time less as many whole periods of p = 0.4839 s as fit. For 2.5
    // s that is 5 periods, leaving 0.081 s, and the 1 is 5 % 4 = 1. Beats then run while they are
    // before the end: 10 s hold 21. A duration of 0 gives no beats but still a 1.
    const Case cases[] = {
        { 0.0, 10.0, 0.0, 21, 0 },                 // 20.67 periods
        { 1.0, 10.0, 1.0 - 2 * p, 21, 2 },
        { 2.5, 10.0, 2.5 - 5 * p, 21, 1 },
        { 3.0, 10.0, 3.0 - 6 * p, 21, 2 },
        { 5.3, 4.0, 5.3 - 10 * p, 8, 2 },          // the word after the end: the 1 still counts from it
        { 1.0, 0.0, 1.0 - 2 * p, 0, 2 },
        { NAN, 3.0, 0.0, 7, 0 },                   // no first word: from the start
    };
    for (const auto& c : cases)
    {
        // The analysed beats at 97 BPM must not show up in the result, while beatsPerBar and the
        // notes must come through as they are.
        Grid speech = steadyGrid (97.0, 30);
        speech.kind = Grid::speech;
        speech.firstWord = c.firstWord;
        speech.beatsPerBar = 3;
        speech.notes = { "kept" };
        const auto clicked = Player::clickGrid (speech, c.duration);

        ASSERT_EQ (clicked.beats.size(), c.count) << c.firstWord;
        for (size_t k = 0; k < c.count; ++k)
            EXPECT_NEAR (clicked.beats[k], c.first + (double) k * p, 1e-12) << c.firstWord << " " << k;
        EXPECT_EQ (clicked.one, c.one) << c.firstWord;
        EXPECT_EQ (clicked.tempo, 124.0);
        EXPECT_EQ (clicked.beatsPerBar, 3);
        EXPECT_EQ (clicked.notes, speech.notes);
        EXPECT_EQ (speech.beats.size(), 30u);   // the analysed grid is untouched

        // The first word sits on a whole beat a whole number of bars of four from the 1.
        if (std::isfinite (c.firstWord))
        {
            const long m = std::lround ((c.firstWord - c.first) / p);
            EXPECT_NEAR (c.first + (double) m * p, c.firstWord, 1e-12);
            // The accents are counted in fours even though this grid carries a beatsPerBar of 3.
            EXPECT_EQ ((m - c.one) % 4, 0) << c.firstWord;
        }
    }

    // Kinds other than speech keep their own beats, tempo and 1, whatever the duration.
    for (const int kind : { Grid::fullTrack, Grid::vocal })
    {
        Grid g = steadyGrid (97.0, 30, 0.3, 2);
        g.kind = kind;
        const auto clicked = Player::clickGrid (g, 20.0);
        EXPECT_EQ (clicked.beats, g.beats);
        EXPECT_EQ (clicked.one, 2);
        EXPECT_EQ (clicked.tempo, 97.0);
    }
}

TEST (Player, PlaysAFileThroughTheReadAhead)
{
    tc::test::TempFolder folder;
    const auto file = folder.file ("ramp.wav");
    std::vector<float> mono (44100 * 2);
    // A constant signal, so any sample read back has a known value wherever the resampler stands.
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.25f;
    ASSERT_TRUE (tc::synthetic::writeWav (file, { mono }, 44100.0));

    Player player;
    // The device runs at 48 kHz and the file at 44.1 kHz, so this also goes through the resampling
    // that the rig leaves out.
    player.prepareToPlay (480, 48000.0);
    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    player.load (std::move (reader));
    EXPECT_NEAR (player.transport.getLengthInSeconds(), 2.0, 1e-3);   // at the device rate

    player.play();
    ASSERT_TRUE (player.transport.isPlaying());
    juce::AudioBuffer<float> out (2, 480);
    float last[2] = {};
    for (int b = 0; b < 10; ++b)
    {
        juce::AudioSourceChannelInfo info (&out, 0, 480);
        player.getNextAudioBlock (info);
        last[0] = out.getSample (0, 479);
        last[1] = out.getSample (1, 479);
    }
    EXPECT_NEAR (last[0], 0.25f, 2e-3f);   // the mono file on both channels
    EXPECT_NEAR (last[1], 0.25f, 2e-3f);
    // Ten blocks of 480 samples at 48 kHz are 0.1 s. The playhead is held to a much tighter
    // tolerance than the transport's position.
    EXPECT_NEAR (player.position(), 0.1, 1e-3);
    EXPECT_NEAR (player.playhead, 0.1, 1e-9);

    player.seek (10.0);
    // Held 10 ms before the end of the 2 s file, as with the rig's music.
    EXPECT_NEAR (player.position(), 1.99, 1e-3);

    // Closing drops the grid and the reader source, so the play after it finds no music and the
    // transport stays stopped.
    player.close();
    EXPECT_TRUE (player.grid.beats.empty());
    EXPECT_EQ (player.readerSource, nullptr);
    player.play();
    EXPECT_FALSE (player.transport.isPlaying());   // nothing to play
}
} // namespace
