/*
 * Tests the job that prepares a song for the window: one call returns the analysis, the wave bands
 * and a reader, or an error text and no reader. Songs are synthesised into a temporary folder. The
 * job is steered through two callbacks, one told of each stage and one asked around the band
 * build; a false from either cancels. Errors are compared in English, so each test selects
 * language 0.
 */
#include "ui/main/AnalysisJob.h"

#include "text/Translations.h"
#include "support/AudioFiles.h"
#include "support/TempFolder.h"
#include "ui/wave/WaveBands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using tc::test::TempFolder;

juce::File writeGroove (const TempFolder& temp, const char* name, double seconds)
{
    const auto file = temp.file (name);
    const auto mono = tc::synthetic::groove (120.0, seconds, 22050.0, true);
    // The same signal goes to both channels. EXPECT and not ASSERT, which can't be used in a
    // function that returns a value.
    EXPECT_TRUE (tc::synthetic::writeWav (file, { mono, mono }, 22050.0));
    return file;
}

const tc::AnalysisProgress goOn = [] (double, const juce::String&) { return true; };
const std::function<bool()> always = [] { return true; };

TEST (AnalysisJob, AGrooveComesWithBandsAndAReader)
{
    tc::setCurrentLanguage (0);
    TempFolder temp;
    const auto file = writeGroove (temp, "groove.wav", 12.0);
    const auto result = tc::analyseForWindow (file, goOn, always);
    ASSERT_TRUE (tc::isUsable (*result.analysis)) << result.analysis->error;
    ASSERT_NE (result.bands, nullptr);
    EXPECT_FALSE (result.bands->lowPeaks.empty());
    ASSERT_NE (result.reader, nullptr);
    // The reader must cover the same samples as the analysis.
    EXPECT_EQ (result.reader->lengthInSamples, result.analysis->lengthInSamples);
}

// Only regular files are opened: a FIFO would block its reader for ever.
TEST (AnalysisJob, RefusesWhatIsNotARegularFile)
{
    tc::setCurrentLanguage (0);
    TempFolder temp;
    const auto fifo = temp.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Named like a song, so the extension can't be what gets it refused.
    const auto folder = temp.file ("folder.wav");
    folder.createDirectory();

    // /dev/zero is a device that never comes to an end, so reading it through would not finish.
    for (const auto& f : { fifo, folder, juce::File ("/dev/zero"), temp.file ("missing.wav") })
    {
        const auto result = tc::analyseForWindow (f, goOn, always);
        EXPECT_EQ (result.analysis->error, "Tactora can't read this file.") << f.getFullPathName();
        EXPECT_EQ (result.reader, nullptr);
    }
}

// A file gone between the analysis and the player's reader fails as unreadable.
TEST (AnalysisJob, FileGoneBeforeTheReader)
{
    tc::setCurrentLanguage (0);
    TempFolder temp;
    const auto file = writeGroove (temp, "gone.wav", 12.0);
    const auto result = tc::analyseForWindow (
        file,
        [&] (double, const juce::String& label) {
            // The last label of the analysis, so the file goes once the beats are found. The
            // callback still returns true: this must fail as unreadable, not as cancelled.
            if (label == "Done")
                file.deleteFile();
            return true;
        },
        always);
    EXPECT_EQ (result.analysis->error, "Tactora can't read this file.");
    EXPECT_EQ (result.reader, nullptr);
    EXPECT_TRUE (result.bands->lowPeaks.empty());
}

// A stop request is seen in every stage, and always ends as "Cancelled" without a reader.
TEST (AnalysisJob, StopsInEveryStage)
{
    tc::setCurrentLanguage (0);
    TempFolder temp;
    const auto file = writeGroove (temp, "stop.wav", 12.0);
    for (const char* stage : { "Reading", "Listening for the beat", "Finding the 1" })
    {
        // Returns false only at the stage under test, so the earlier ones run through.
        const auto result = tc::analyseForWindow (
            file, [&] (double, const juce::String& label) { return label != stage; }, always);
        EXPECT_EQ (result.analysis->error, "Cancelled") << stage;
        EXPECT_EQ (result.reader, nullptr);
    }
    for (int allowed : { 0, 1, 2 }) // before, during and after the band build
    {
        int asked = 0;
        // The first `allowed` questions get true and the next gets false: with 1 the job passes
        // the first check and stops at the second.
        const auto result = tc::analyseForWindow (file, goOn, [&] { return asked++ < allowed; });
        EXPECT_EQ (result.analysis->error, "Cancelled") << allowed;
        EXPECT_EQ (result.reader, nullptr) << allowed;
        // The bands object is there even after a stop, but empty.
        EXPECT_TRUE (result.bands->lowPeaks.empty()) << allowed;
    }
}

} // namespace
