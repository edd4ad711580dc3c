/*
 * Checks how dropped paths become the ordered list of audio files for a batch, using real files in
 * temporary folders. Small helpers create the files, call audioFiles and turn its result into
 * paths below a root, so an expectation reads as a list of names. The cases go from order and
 * filtering, through duplicates, the cut at 1000 and link loops, to a walk stopped by its
 * callback. The Gathering case also needs the message loop pumped, since its result is delivered
 * there.
 */
#include "batch/AudioFiles.h"

#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using Folder = tc::test::TempFolder;

// Audio files need not hold audio: nothing is opened to decide.
juce::File touch (const juce::File& f)
{
    // Names such as "Sub/Track 1.wav" need their folder to exist before the file is written.
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("x");
    return f;
}

// The names below `root` of the files found, "/"-separated.
juce::StringArray relative (const std::vector<juce::File>& files, const juce::File& root)
{
    // Keeps the order it is given, so comparing two of these arrays checks the order as well as
    // the names.
    juce::StringArray out;
    for (const auto& f : files)
        out.add (f.getRelativePathFrom (root));
    return out;
}

std::vector<juce::File> gather (const juce::StringArray& paths, int& leftOut)
{
    // No count can be -1, so a test that reads 0 afterwards knows that audioFiles wrote it.
    leftOut = -1;
    return tc::batch::audioFiles (paths, leftOut);
}
} // namespace

TEST (AudioFiles, FolderOrderAndWhatCountsAsAudio)
{
    Folder f;
    const auto& root = f.folder;
    // The names tell number order from plain text order: "Disc 2" must precede "Disc 10" and
    // "Track 9" must precede "track 10", whatever their case. "B/c.wav" must land between "a.wav"
    // and "d.wav", so folders and files are sorted together, not one group after the other.
    for (const char* name : { "Track 9.wav", "track 10.wav", "Sub/Track 1.wav", "a.wav", "B/c.wav", "d.wav",
                              "Loop.WAV", "notes.txt", "README", ".hidden.wav", ".cache/in-hidden.wav",
                              "Disc 10/1.flac", "Disc 2/1.flac", "e.ogg" })
        touch (root.getChildFile (name));

    int leftOut = 0;
    EXPECT_EQ (relative (gather ({ root.getFullPathName() }, leftOut), root),
               juce::StringArray ({ "a.wav", "B/c.wav", "d.wav", "Disc 2/1.flac", "Disc 10/1.flac", "e.ogg",
                                    "Loop.WAV", "Sub/Track 1.wav", "Track 9.wav", "track 10.wav" }));
    EXPECT_EQ (leftOut, 0);

    // Given directly, the same rules hold.
    const juce::StringArray direct { root.getChildFile ("Loop.WAV").getFullPathName(),
                                     root.getChildFile ("notes.txt").getFullPathName(),
                                     root.getChildFile ("README").getFullPathName(),
                                     root.getChildFile (".hidden.wav").getFullPathName(),
                                     root.getChildFile ("gone.wav").getFullPathName(), "relative.wav" };
    // Five of the six fall away: notes.txt and README aren't audio by name, .hidden.wav is hidden,
    // gone.wav was never made and "relative.wav" is no full path.
    EXPECT_EQ (relative (gather (direct, leftOut), root), juce::StringArray ({ "Loop.WAV" }));

    // A dropped folder is walked even when hidden itself; an empty list gives nothing.
    EXPECT_EQ (relative (gather ({ root.getChildFile (".cache").getFullPathName() }, leftOut), root),
               juce::StringArray ({ ".cache/in-hidden.wav" }));
    EXPECT_TRUE (gather ({}, leftOut).empty());
    EXPECT_EQ (leftOut, 0);
}

TEST (AudioFiles, PathsKeepTheirPlacesAndDuplicatesGo)
{
    Folder f;
    const auto one = f.file ("one"), two = f.file ("two");
    touch (one.getChildFile ("b.wav"));
    touch (one.getChildFile ("a.wav"));
    touch (two.getChildFile ("c.wav"));
    const auto single = touch (f.file ("single.wav"));
    // Walking `one` reaches this same file, so the cases can meet it by both routes.
    const auto inside = one.getChildFile ("a.wav");

    struct Case
    {
        const char* name;
        juce::StringArray paths;
        juce::StringArray expected;
    };
    // A file keeps the place of its first mention, and later mentions add nothing. In the third
    // case a.wav comes with its folder, so naming it again puts nothing between b.wav and
    // single.wav.
    const Case cases[] = {
        { "two folders with a file between", { one.getFullPathName(), single.getFullPathName(), two.getFullPathName() },
          { "one/a.wav", "one/b.wav", "single.wav", "two/c.wav" } },
        { "a file first, then its folder", { inside.getFullPathName(), one.getFullPathName() },
          { "one/a.wav", "one/b.wav" } },
        { "a folder, then a file in it", { one.getFullPathName(), inside.getFullPathName(), single.getFullPathName() },
          { "one/a.wav", "one/b.wav", "single.wav" } },
        { "the same folder twice", { two.getFullPathName(), two.getFullPathName() }, { "two/c.wav" } },
    };
    for (const auto& c : cases)
    {
        int leftOut = -1;
        EXPECT_EQ (relative (gather (c.paths, leftOut), f.folder), c.expected) << c.name;
        // A dropped duplicate isn't a file left out: leftOut counts only what the limit cuts.
        EXPECT_EQ (leftOut, 0) << c.name;
    }
}

TEST (AudioFiles, CutsAtAThousandInBatchOrder)
{
    Folder f;
    for (int i = 1; i <= 1200; ++i)
        touch (f.file ("Song " + juce::String (i) + ".mp3"));
    int leftOut = -1;
    const auto found = gather ({ f.folder.getFullPathName() }, leftOut);
    ASSERT_EQ (found.size(), 1000u);
    EXPECT_EQ (leftOut, 200);
    EXPECT_EQ (found.front().getFileName(), "Song 1.mp3");
    // In plain text order "Song 1000.mp3" would come fourth, after 1, 10 and 100. By number it is
    // the last one to fit, and 1001 to 1200 are the 200 left out.
    EXPECT_EQ (found.back().getFileName(), "Song 1000.mp3");

    // Exactly 1000 files remain after this, so the next check shows that the limit itself is still
    // allowed.
    for (int i = 1001; i <= 1200; ++i)
        f.file ("Song " + juce::String (i) + ".mp3").deleteFile();
    EXPECT_EQ (gather ({ f.folder.getFullPathName() }, leftOut).size(), 1000u);
    EXPECT_EQ (leftOut, 0);
}

// Names equal but for case are two files here; both stay, in the same order however the
// directory lists them.
TEST (AudioFiles, NamesDifferingOnlyInCaseBothStayInAFixedOrder)
{
    for (const auto& order : { juce::StringArray { "song.wav", "Song.wav", "SONG.wav" },
                                juce::StringArray { "SONG.wav", "song.wav", "Song.wav" } })
    {
        Folder f;
        for (const auto& name : order)
            touch (f.file (name));
        int leftOut = -1;
        // When names tie but for case, capitals come first, as in their character codes: S is 83
        // and s is 115.
        EXPECT_EQ (relative (gather ({ f.folder.getFullPathName() }, leftOut), f.folder),
                   juce::StringArray ({ "SONG.wav", "Song.wav", "song.wav" }));
    }
}

TEST (AudioFiles, SymbolicLinkLoopsEnd)
{
    Folder f;
    const auto root = f.file ("music");
    touch (root.getChildFile ("a.wav"));
    touch (root.getChildFile ("Sub/b.wav"));
    // A link back to the dropped folder, one to its own folder, and a chain x -> y -> "."
    // that only a comparison of the folders themselves (not of link texts) catches.
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("Sub/back").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", root.getChildFile ("Sub/self").getFullPathName().toRawUTF8()), 0);
    // A link may point at a name that doesn't exist yet, so x can be made before y.
    ASSERT_EQ (::symlink ("y", root.getChildFile ("x").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", root.getChildFile ("y").getFullPathName().toRawUTF8()), 0);
    // A link to a sibling folder is followed: its files come again under their new path.
    touch (f.file ("other/c.wav"));
    ASSERT_EQ (::symlink (f.file ("other").getFullPathName().toRawUTF8(), root.getChildFile ("z").getFullPathName().toRawUTF8()), 0);

    int leftOut = -1;
    // back, self, x and y lead to folders the walk is already inside, so they add nothing. The
    // folder behind z isn't one of those, so its file is listed.
    EXPECT_EQ (relative (gather ({ root.getFullPathName() }, leftOut), root),
               juce::StringArray ({ "a.wav", "Sub/b.wav", "z/c.wav" }));
}

TEST (AudioFiles, AStoppedWalkEndsAtItsNextEntryWithNothing)
{
    Folder f;
    for (int i = 0; i < 40; ++i)
        touch (f.file ("Sub " + juce::String (i % 4) + "/" + juce::String (i) + ".wav"));

    int asked = 0;
    int leftOut = -1;
    // The first 20 questions are answered "go on" and the 21st "stop". What was found until then
    // is thrown away, not returned as a partial list.
    const auto found = tc::batch::audioFiles ({ f.folder.getFullPathName() }, leftOut, [&asked] { return ++asked > 20; });
    EXPECT_TRUE (found.empty());
    EXPECT_EQ (leftOut, 0);
    EXPECT_EQ (asked, 21); // no entry read after the stop

    // The counter never falls below 0, so this callback only counts and the walk runs to its end.
    asked = 0;
    EXPECT_EQ (tc::batch::audioFiles ({ f.folder.getFullPathName() }, leftOut, [&asked] { return ++asked < 0; }).size(), 40u);
    EXPECT_EQ (asked, 44); // one question per entry: 4 folders and 40 files
}

// A gathering hands its files over on the message thread; once its owner has gone, a walk
// that was still running hands nothing over.
TEST (AudioFiles, GatheringHandsOverOnlyWhileItsOwnerLives)
{
    Folder f;
    for (int i = 0; i < 3; ++i)
        touch (f.file ("Sub/" + juce::String (i) + ".wav"));
    // Declared outside the block because the callback writes to it by reference and it must
    // outlive the Gathering.
    std::vector<std::vector<juce::File>> handed;
    const auto paths = juce::StringArray { f.folder.getFullPathName(), f.file ("notes.txt").getFullPathName() };
    {
        tc::batch::Gathering gathering;
        gathering.start (paths, [&handed] (std::vector<juce::File> files, int leftOut) {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            EXPECT_EQ (leftOut, 0);
            handed.push_back (files);
        });
        ASSERT_TRUE (tc::test::pumpUntil ([&] { return handed.size() == 1; }, 10000));
        EXPECT_EQ (handed[0].size(), 3u);
        EXPECT_EQ (gathering.running(), 0);
    }

    Folder big;
    // 100 files in each of 30 folders, enough that the walk should still be under way when its
    // owner goes.
    for (int i = 0; i < 3000; ++i)
        touch (big.file ("Disc " + juce::String (i % 30) + "/" + juce::String (i) + ".wav"));
    int late = 0;
    for (int round = 0; round < 3; ++round)
    {
        tc::batch::Gathering gathering;
        gathering.start ({ big.folder.getFullPathName() }, [&late] (std::vector<juce::File>, int) { ++late; });
        // Going at once stops the walk at its next entry and waits for it.
    }
    // The condition never holds, so the loop is pumped for the full 300 ms and a late delivery
    // would have time to arrive.
    tc::test::pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (late, 0);
}

TEST (AudioFiles, WantsDropsOfFoldersAndAudio)
{
    Folder f;
    touch (f.file ("notes.txt"));
    EXPECT_FALSE (tc::batch::wantsDrop ({}));
    EXPECT_FALSE (tc::batch::wantsDrop ({ f.file ("notes.txt").getFullPathName() }));
    // One folder among the paths is enough, though the text file alone is refused.
    EXPECT_TRUE (tc::batch::wantsDrop ({ f.file ("notes.txt").getFullPathName(), f.folder.getFullPathName() }));
    // Song.MP3 was never created: the name alone decides here, whatever its case.
    EXPECT_TRUE (tc::batch::wantsDrop ({ f.file ("Song.MP3").getFullPathName() }));
}
