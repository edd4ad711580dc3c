/*
 * Runs the harness's batch command on a folder of generated tracks and checks its status lines,
 * exit codes and written files. The one test goes through saving a set, exporting audio, a folder
 * with nothing in it, and command lines that are refused.
 */
#include "support/Harness.h"

#include "../batch/BatchFixtures.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
tc::test::HarnessRun batch (const juce::StringArray& args)
{
    return tc::test::runHarness ("batch", args, 120000);
}
} // namespace

TEST (BatchCommand, WarpsThenSavesOrExports)
{
    tc::test::temporaryHome(); // the export stores its format in the settings
    const tc::test::TempFolder f;
    const auto in = f.file ("in");
    in.createDirectory();
    EXPECT_TRUE (tc::test::kickGroove (in.getChildFile ("b.wav"), 120.0));
    in.getChildFile ("Sub").createDirectory();
    EXPECT_TRUE (tc::test::kickGroove (in.getChildFile ("Sub/a.wav"), 124.0));
    // An audio ending on plain text: the file is counted among the 3 tracks added, then left out,
    // so 2 are saved. The track in Sub shows that subfolders are searched.
    in.getChildFile ("notes.wav").replaceWithText ("not audio");

    const auto set = f.file ("out.als");
    const auto saved = batch ({ "--liveset", set.getFullPathName(), in.getFullPathName() });
    // One unreadable file among good ones doesn't make the run a failure.
    EXPECT_EQ (saved.code, 0) << saved.out;
    EXPECT_TRUE (saved.out.contains ("status 3 tracks added.\n")) << saved.out;
    EXPECT_TRUE (saved.out.contains ("status Saved out.als with 2 tracks: open it in Live. 1 left out: see the report next to it.\n"))
        << saved.out;
    EXPECT_TRUE (saved.out.contains ("shown " + set.getFullPathName() + "\n")) << saved.out;
    EXPECT_TRUE (set.existsAsFile());
    EXPECT_TRUE (f.file ("out report.csv").existsAsFile());

    const auto exports = f.file ("exports");
    exports.createDirectory();
    // The folder comes before the options here and after them above; both orders must work.
    const auto exported = batch ({ in.getFullPathName(), "--export", exports.getFullPathName(), "--bpm", "122", "--aiff" });
    EXPECT_EQ (exported.code, 0) << exported.out;
    const auto folders = exports.findChildFiles (juce::File::findDirectories, false);
    // The export makes a folder of its own inside the target. Its name is left open, so there must
    // be exactly one before folders[0] is used.
    ASSERT_EQ (folders.size(), 1);
    EXPECT_EQ (folders[0].findChildFiles (juce::File::findFiles, false, "*.aif").size(), 2);
    EXPECT_TRUE (folders[0].getChildFile ("Tactora batch report.csv").existsAsFile());

    const auto empty = f.file ("empty");
    empty.createDirectory();
    const auto nothing = batch ({ "--liveset", set.getFullPathName(), empty.getFullPathName() });
    // Nothing to work on is code 1, unlike the usage errors below.
    EXPECT_EQ (nothing.code, 1);
    EXPECT_EQ (nothing.out, "status No audio files there (WAV, AIFF, FLAC or MP3).\n");

    // Refused with code 2: a tempo of 300, an export without a tempo, both outputs at once, and no
    // input.
    EXPECT_EQ (batch ({ "--export", exports.getFullPathName(), "--bpm", "300", in.getFullPathName() }).code, 2);
    EXPECT_EQ (batch ({ "--export", exports.getFullPathName(), in.getFullPathName() }).code, 2);
    EXPECT_EQ (batch ({ "--liveset", set.getFullPathName(), "--export", exports.getFullPathName(), "--bpm", "120",
                        in.getFullPathName() })
                   .code,
               2);
    EXPECT_EQ (batch ({ "--liveset", set.getFullPathName() }).code, 2);
}
