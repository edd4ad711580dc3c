#include "batch/TrackList.h"

#include "BatchFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tc::batch;

namespace
{
tc::Grid analysed (int beats)
{
    tc::Grid g;
    for (int i = 0; i < beats; ++i)
        g.beats.push_back (0.5 + 0.5 * i);
    g.tempo = 120.0;
    g.checks = { { 1.0, 2.0, 2, false } };
    return g;
}

// The grid a batch entry holds after the user moved beat 2 and set the meter and the 1s,
// starting from `from`.
tc::Grid edited (const tc::Grid& from)
{
    auto g = from;
    g.analysedBeats = from.beats;
    g.analysedChecks = from.checks;
    g.analysedTempo = from.tempo;
    g.beats[2] += 0.04;
    g.checks.clear();
    g.tempo = 119.5;
    g.beatsPerBar = 3;
    g.one = 1;
    g.otherOne = 2;
    g.oneShare = 0.9;
    g.oneRatio = 3.0;
    g.otherShare = 0.2;
    g.otherRatio = 1.5;
    g.setOnes = { 4 };
    return g;
}
} // namespace

// What a fresh analysis takes from the batch entry of its file: the meter and the 1s
// whenever the beat counts agree, the moved beats only onto the analysis they came from.
TEST (Edits, AFreshAnalysisTakesTheBatchEntrysEdits)
{
    const auto fresh = analysed (8);
    const auto held = edited (fresh);

    auto same = fresh;
    ASSERT_TRUE (takeEdits (held, same));
    EXPECT_EQ (same.beats, held.beats);
    EXPECT_EQ (same.analysedBeats, fresh.beats);
    EXPECT_EQ (same.analysedChecks, fresh.checks);
    EXPECT_TRUE (same.checks.empty());
    EXPECT_DOUBLE_EQ (same.tempo, 119.5);
    EXPECT_DOUBLE_EQ (same.analysedTempo, 120.0);
    EXPECT_EQ (same.beatsPerBar, 3);
    EXPECT_EQ (same.one, 1);
    EXPECT_EQ (same.otherOne, 2);
    EXPECT_EQ (same.setOnes, std::vector<int> { 4 });
    EXPECT_TRUE (same.moved (2));

    // Analysed a little differently (a beat 2 ms off): only the meter and the 1s come over.
    auto other = fresh;
    other.beats[5] += 0.002;
    const auto otherBefore = other;
    ASSERT_TRUE (takeEdits (held, other));
    EXPECT_EQ (other.beats, otherBefore.beats);
    EXPECT_TRUE (other.analysedBeats.empty());
    EXPECT_EQ (other.checks, fresh.checks);
    EXPECT_DOUBLE_EQ (other.tempo, 120.0);
    EXPECT_EQ (other.beatsPerBar, 3);
    EXPECT_EQ (other.one, 1);
    EXPECT_DOUBLE_EQ (other.oneShare, 0.9);
    EXPECT_DOUBLE_EQ (other.otherRatio, 1.5);
    EXPECT_EQ (other.setOnes, std::vector<int> { 4 });

    // Within a microsecond it is the same analysis.
    auto close = fresh;
    close.beats[5] += 5e-7;
    ASSERT_TRUE (takeEdits (held, close));
    EXPECT_EQ (close.beats, held.beats);

    // Another beat count: nothing at all.
    auto longer = analysed (9);
    const auto longerBefore = longer;
    EXPECT_FALSE (takeEdits (held, longer));
    EXPECT_EQ (longer.beats, longerBefore.beats);
    EXPECT_EQ (longer.beatsPerBar, 4);
    EXPECT_TRUE (longer.setOnes.empty());
}

// Edits pass between the main window and the batch entries of exactly the same path, and
// only entries that are warped take part.
TEST (Edits, OnlyWarpedEntriesOfTheSamePathExchange)
{
    tc::test::temporaryHome();
    TrackList trackList (false);
    const juce::File song ("/music/Song.wav");
    const auto fresh = analysed (8);
    const auto held = edited (fresh);
    {
        const juce::ScopedLock sl (trackList.lock);
        const struct
        {
            const char* path;
            int state;
        } entries[] = { { "/music/Song.wav", Item::warped },   { "/music/song.wav", Item::warped },
                        { "/music/Song.WAV", Item::warped },   { "/other/Song.wav", Item::warped },
                        { "/music/Song.wav.1", Item::warped }, { "/music/Waiting.wav", Item::waiting },
                        { "/music/Unread.wav", Item::notRead } };
        for (const auto& e : entries)
        {
            Item item;
            item.file = juce::File (e.path);
            item.state = e.state;
            item.analysis.file = item.file;
            item.analysis.grid = e.state == Item::warped ? held : fresh;
            trackList.items.push_back (item);
        }
    }

    auto grid = fresh;
    EXPECT_TRUE (trackList.takeEditsInto (song, grid));
    EXPECT_EQ (grid.beats, held.beats);
    auto none = fresh;
    EXPECT_FALSE (trackList.takeEditsInto (juce::File ("/music/SONG.wav"), none));
    EXPECT_EQ (none.beats, fresh.beats);
    EXPECT_FALSE (trackList.takeEditsInto (juce::File ("/music/Waiting.wav"), none));

    auto next = held;
    next.beatsPerBar = 4;
    next.one = 3;
    EXPECT_TRUE (trackList.followEdit (song, next));
    EXPECT_FALSE (trackList.followEdit (juce::File ("/music/Waiting.wav"), next));
    EXPECT_FALSE (trackList.followEdit (juce::File ("/music/Unread.wav"), next));
    const juce::ScopedLock sl (trackList.lock);
    for (const auto& item : trackList.items)
    {
        const bool follows = item.file.getFullPathName() == "/music/Song.wav";
        EXPECT_EQ (item.analysis.grid.one, follows ? 3 : item.state == Item::warped ? 1 : 0) << item.file.getFullPathName();
        EXPECT_EQ (item.state, item.file.getFileName() == "Waiting.wav" ? (int) Item::waiting
                               : item.file.getFileName() == "Unread.wav" ? (int) Item::notRead
                                                                         : (int) Item::warped);
    }
}
