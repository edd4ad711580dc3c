/*
 * Sets up one path of each kind in a temporary folder and checks that isRegularFile accepts a
 * plain file and a link to one, and refuses the rest. It must answer without opening the path.
 */
#include "platform/RegularFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// The services and the format registry ask this before they open anything: a FIFO or a
// device would block the open, or never end.
TEST (RegularFile, OnlyFilesAndLinksToThemCount)
{
    tc::test::TempFolder temp;
    const auto file = temp.file ("a.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_TRUE (file.createSymbolicLink (temp.file ("link.wav"), true));
    // The target exists while the link is made and is deleted afterwards, which leaves the link
    // dangling.
    ASSERT_TRUE (temp.file ("gone.wav").replaceWithText ("x"));
    ASSERT_TRUE (temp.file ("gone.wav").createSymbolicLink (temp.file ("dangling.wav"), true));
    ASSERT_TRUE (temp.file ("gone.wav").deleteFile());
    ASSERT_EQ (mkfifo (temp.file ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (temp.file ("folder.wav").createDirectory());

    // The names end in .wav for the FIFO and the folder too, so an answer based on the extension
    // would fail. The last case is an empty path.
    const struct
    {
        juce::File path;
        bool regular;
    } cases[] = { { file, true },
                  { temp.file ("link.wav"), true },
                  { temp.file ("dangling.wav"), false },
                  { temp.file ("missing.wav"), false },
                  { temp.file ("fifo.wav"), false },
                  { temp.file ("folder.wav"), false },
                  { juce::File ("/dev/null"), false },
                  { juce::File(), false } };
    for (const auto& c : cases)
        EXPECT_EQ (tc::platform::isRegularFile (c.path), c.regular) << c.path.getFullPathName();
}
} // namespace
