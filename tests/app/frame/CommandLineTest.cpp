/*
 * Feeds launch arguments through launchPaths and compares the existing and missing paths as two
 * ordered lists. A fixture puts real entries in a temporary folder, which also stands for the
 * launch's folder, and a table of argument lists runs against them. The result is then passed
 * through a second time from another folder, and the help flags and help text are checked
 * separately.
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
    // Runs after the members below have their paths; only then can the entries be put on disk, as
    // existing and missing are told apart by what is there.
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
    // These quotes sit inside the full path, not around it, so removing a surrounding pair must
    // leave them alone.
    juce::File quoted = temp.file ("\"quoted\" 'name'.wav");
    juce::File folder = temp.file ("folder");
    juce::File fifo = temp.file ("pipe.wav");
};

// What a launch's arguments name: every path made absolute (relative ones from the launch's
// folder, '~' the home folder), in order, those that exist apart from those that don't.
// What exists goes where a drop goes; the window refuses a FIFO itself.
TEST (CommandLine, LaunchPaths)
{
    Files f;
    const auto inHome = tc::test::temporaryHome().getChildFile ("in home.wav");
    // Without a real file here the '~' case would land in missing.
    inHome.replaceWithText ("x");
    const auto path = [] (const juce::File& file) { return file.getFullPathName(); };

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        juce::StringArray existing, missing;
    };
    const Case cases[] = {
        { "one file", { path (f.plain) }, { path (f.plain) }, {} },
        { "a space in the name", { path (f.spaced) }, { path (f.spaced) }, {} },
        { "quoted as a file manager may", { "\"" + path (f.spaced) + "\"" }, { path (f.spaced) }, {} },
        { "white space around it", { "  " + path (f.plain) + " " }, { path (f.plain) }, {} },
        { "quotes that belong to the name", { path (f.quoted) }, { path (f.quoted) }, {} },
        { "the home folder", { "~/in home.wav" }, { path (inHome) }, {} },
        { "relative, from the launch's folder", { "track.wav", "folder" }, { path (f.plain), path (f.folder) }, {} },
        { "a folder", { path (f.folder) }, { path (f.folder) }, {} },
        { "three files", { path (f.plain), path (f.spaced), path (f.quoted) }, { path (f.plain), path (f.spaced), path (f.quoted) }, {} },
        { "a FIFO exists", { path (f.fifo) }, { path (f.fifo) }, {} },
        { "missing ones apart", { path (f.plain), "gone.wav", "/no/such/folder" }, { path (f.plain) },
          { path (f.temp.file ("gone.wav")), "/no/such/folder" } },
        { "nothing", {}, {}, {} },
        { "empty arguments", { "", "  " }, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto got = tc::launchPaths (c.arguments, f.temp.folder);
        EXPECT_EQ (got.existing, c.existing) << c.what;
        EXPECT_EQ (got.missing, c.missing) << c.what;
    }

    // A later launch hands over both lists, absolute: the running window's own folder
    // changes nothing.
    const auto handed = tc::launchPaths ({ "track.wav", "gone.wav" }, f.temp.folder).all();
    // From "/", a path that was still relative would become "/track.wav" and be reported missing.
    const auto taken = tc::launchPaths (handed, juce::File ("/"));
    EXPECT_EQ (taken.existing, juce::StringArray { path (f.plain) });
    EXPECT_EQ (taken.missing, juce::StringArray { path (f.temp.file ("gone.wav")) });
}

TEST (CommandLine, Help)
{
    EXPECT_TRUE (tc::asksForHelp ({ "--help" }));
    EXPECT_TRUE (tc::asksForHelp ({ "/music/a.wav", "-h" }));
    // The whole argument has to match; a flag that merely begins with "--help" doesn't count.
    EXPECT_FALSE (tc::asksForHelp ({ "/music/a.wav", "--helpful" }));
    EXPECT_FALSE (tc::asksForHelp ({}));
    EXPECT_TRUE (tc::helpText().startsWith ("Usage: Tactora [FILE|FOLDER...]\n"));
    EXPECT_TRUE (tc::helpText().endsWithChar ('\n'));
}

} // namespace
