/*
 * Checks which launch arguments name a file to open. A fixture lays out real files, a folder and a
 * FIFO in a temporary folder, and the tests pass their paths, quoted, padded or combined, to
 * fileToOpen (an argument list) and fileFromText (one text). Both answer with an optional, so a
 * refusal is an empty result and not an invalid File.
 */
#include "app/frame/CommandLine.h"

#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using tc::test::TempFolder;

struct Files
{
    // The member initialisers only name the paths; this body makes them real, so the folder and
    // the FIFO are refused for what they are and not for being absent.
    Files()
    {
        plain.replaceWithText ("x");
        spaced.replaceWithText ("x");
        quoted.replaceWithText ("x");
        folder.createDirectory();
        ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
    }

    // Must stay the first member: the initialisers below call temp.file, and members are built in
    // declaration order.
    TempFolder temp;
    juce::File plain = temp.file ("track.wav");
    juce::File spaced = temp.file ("my track.wav");
    // The full path starts with a slash and ends in .wav, so these quotes are never the outermost
    // characters and must survive the unquoting.
    juce::File quoted = temp.file ("\"quoted\" 'name'.wav");
    juce::File folder = temp.file ("folder");
    juce::File fifo = temp.file ("pipe.wav");
};

// What a launch's argument list opens: exactly one absolute or home path of a regular file.
TEST (CommandLine, ArgumentLists)
{
    Files f;
    const auto inHome = tc::test::temporaryHome().getChildFile ("in home.wav");
    inHome.replaceWithText ("x");
    const juce::String tilde = "~/in home.wav";

    struct Case
    {
        juce::StringArray arguments;
        std::optional<juce::File> expected;
    };
    const Case cases[] = {
        { { f.plain.getFullPathName() }, f.plain },
        { { f.spaced.getFullPathName() }, f.spaced },
        { { "\"" + f.spaced.getFullPathName() + "\"" }, f.spaced },       // as a Finder would quote it
        { { "  " + f.plain.getFullPathName() + " " }, f.plain },         // white space trimmed
        { { f.quoted.getFullPathName() }, f.quoted },                     // quotes that belong to the name
        { { tilde }, inHome },
        { {}, std::nullopt },
        { { "" }, std::nullopt },
        { { "track.wav" }, std::nullopt },                                // relative
        { { f.folder.getFullPathName() }, std::nullopt },
        { { f.fifo.getFullPathName() }, std::nullopt },                   // would block the reader for ever
        { { "/dev/null" }, std::nullopt },
        { { f.temp.file ("missing.wav").getFullPathName() }, std::nullopt },
        { { f.plain.getFullPathName(), f.spaced.getFullPathName() }, std::nullopt }, // several: the batch's
    };
    for (const auto& c : cases)
    {
        const auto got = tc::fileToOpen (c.arguments);
        // Compared before the values, so a wrong refusal and a wrong acceptance both fail without
        // dereferencing an empty optional.
        EXPECT_EQ (got.has_value(), c.expected.has_value()) << c.arguments.joinIntoString ("|");
        if (got && c.expected)
        {
            EXPECT_EQ (*got, *c.expected) << c.arguments.joinIntoString ("|");
        }
    }
}

// The rule for a command line that arrives as one text.
TEST (CommandLine, OneText)
{
    Files f;
    EXPECT_EQ (tc::fileFromText ("'" + f.plain.getFullPathName() + "'"), f.plain);
    EXPECT_EQ (tc::fileFromText ("\"" + f.spaced.getFullPathName() + "\""), f.spaced);
    EXPECT_FALSE (tc::fileFromText (f.plain.getFullPathName() + " " + f.spaced.getFullPathName()).has_value());
    EXPECT_FALSE (tc::fileFromText ("  ").has_value());
    EXPECT_FALSE (tc::fileFromText ("\"" + f.fifo.getFullPathName() + "\"").has_value());
}

} // namespace
