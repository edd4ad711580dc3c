/*
 * Checks the rules that protect existing files when audio is written. replaceable accepts a path
 * with nothing or a regular file behind it, and TempBeside holds new data in a hidden file beside
 * the target until replaceTarget moves it there. The temporary's name carries the target's name, a
 * process id and a tag, by which a later temporary recognises what dead processes left.
 */
#include "writers/AudioFileWriting.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Pads to eight digits to match the id part of a temporary's name: 51966 becomes 0000cafe.
juce::String pidTag (juce::int64 pid) { return juce::String::toHexString (pid).paddedLeft ('0', 8); }
} // namespace

TEST (AudioFileWriting, OnlyNothingOrARegularFileIsReplaceable)
{
    tc::test::TempFolder temp;
    temp.file ("file.wav").replaceWithText ("x");
    temp.file ("folder.wav").createDirectory();
    ASSERT_EQ (mkfifo (temp.file ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (temp.file ("file.wav").createSymbolicLink (temp.file ("link.wav"), true));
    ASSERT_TRUE (temp.file ("fifo.wav").createSymbolicLink (temp.file ("fifolink.wav"), true));

    // A link is judged by what it leads to: the one to the regular file passes, the one to the
    // FIFO does not.
    const std::pair<juce::File, bool> cases[] = {
        { temp.file ("missing.wav"), true }, { temp.file ("file.wav"), true },   { temp.file ("link.wav"), true },
        { temp.file ("folder.wav"), false }, { temp.file ("fifo.wav"), false },  { temp.file ("fifolink.wav"), false },
        { juce::File ("/dev/null"), false },
    };
    for (const auto& [file, ok] : cases)
        EXPECT_EQ (tc::writers::detail::replaceable (file), ok) << file.getFullPathName();

    // Nor does a temporary rename itself over one.
    tc::writers::detail::TempBeside temporary (temp.file ("folder.wav"));
    ASSERT_TRUE (temporary.getFile().replaceWithText ("new"));
    EXPECT_FALSE (temporary.replaceTarget());
    EXPECT_TRUE (temp.file ("folder.wav").isDirectory());
}

// The name carries this process's id; a new temporary for the same target deletes those
// whose process is gone, and nothing else.
TEST (AudioFileWriting, ATemporaryClearsWhatKilledRunsLeftForItsTarget)
{
    tc::test::TempFolder temp;
    const auto target = temp.file ("Song (Tactora 120 BPM).wav");
    const auto sibling = [&] (const juce::String& name) { return temp.file (name); };
    const juce::String tag = "-0123456789abcdef";

    const auto dead = sibling (".Song (Tactora 120 BPM)~7ffffff0" + tag + ".wav");
    const auto live = sibling (".Song (Tactora 120 BPM)~" + pidTag (getpid()) + tag + ".wav");
    // Each of these three differs from dead in one part, the base name, the extension or the form
    // of the tag, and that alone must save it.
    const auto otherTarget = sibling (".Other~7ffffff0" + tag + ".wav");
    const auto otherExtension = sibling (".Song (Tactora 120 BPM)~7ffffff0" + tag + ".aif");
    const auto notOurs = sibling (".Song (Tactora 120 BPM)~7ffffff0-notatag.wav");
    for (const auto& f : { dead, live, otherTarget, otherExtension, notOurs })
        ASSERT_TRUE (f.replaceWithText ("left"));
    // A name that isn't UTF-8 beside them (JUCE's own listing would overrun on it).
    std::ofstream ((temp.folder.getFullPathName() + "/.Song (Tactora 120 BPM)~").toStdString() + "\xe9.wav") << "x";

    {
        // Construction does the clearing. The inner block ends the temporary's life before the
        // checks, so the count below covers its destructor as well.
        tc::writers::detail::TempBeside temporary (target);
        EXPECT_TRUE (temporary.getFile().getFileName().startsWith (".Song (Tactora 120 BPM)~" + pidTag (getpid())));
        EXPECT_EQ (temporary.getFile().getParentDirectory(), temp.folder);
        // Gives the destructor a real file to remove; without one the count would say nothing
        // about it.
        ASSERT_TRUE (temporary.getFile().replaceWithText ("mine"));
    }
    EXPECT_FALSE (dead.exists());
    for (const auto& f : { live, otherTarget, otherExtension, notOurs })
        EXPECT_TRUE (f.exists()) << f.getFileName();
    // Counts with std::filesystem because of the name that is not UTF-8. The five are the four
    // survivors above and that file.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (temp.folder.getFullPathName().toStdString()),
                              std::filesystem::directory_iterator()),
               5); // its own temporary went when it was destroyed
}
