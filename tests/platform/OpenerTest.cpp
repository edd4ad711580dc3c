/*
 * Checks that files, folders and web addresses reach the desktop's opener as one untouched
 * argument, and that failures come back as failed results. Most tests put a fake opener in place,
 * call revealFile or openAddress, then compare the calls it recorded with a list built along the
 * way. Started openers run on their own, so recorded calls are waited for and sorted before
 * comparing. The last test uses its own shell script instead, to see which signals a started
 * opener ignores.
 */
#include "platform/Opener.h"

#include "platform/Signals.h"
#include "support/FakeOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
namespace p = tc::platform;

// Runs the test from inside `folder`, where a command slipped into a shell would leave its
// files.
struct WorkingFolder
{
    explicit WorkingFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
    ~WorkingFolder() { before.setAsCurrentWorkingDirectory(); }
    // Member initialisers run before the constructor body, so this holds the directory from before
    // the change, which the destructor returns to.
    juce::File before = juce::File::getCurrentWorkingDirectory();
};

TEST (Opener, RevealHandsTheFolderOverAsOneArgumentAndRunsNothing)
{
    tc::test::FakeOpener opener;
    const auto sandbox = opener.scratch();
    // Declared after the opener, so it is destroyed first and the process has left the scratch
    // folder before the opener goes.
    WorkingFolder inside (sandbox);

    // Each name would change meaning if a shell or an option parser saw it: quotes, substitutions,
    // separators, a newline, a pipe, an option and a wildcard. The touch commands would leave a
    // ran-* file behind.
    const char* const names[] = {
        "it's \"quoted\" and spaced",
        "$(touch ran-substitution)",
        "`touch ran-backtick`; touch ran-semicolon &",
        "line\nbreak",
        "tab\there | touch ran-pipe",
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e Caf\xc3\xa9",
        "-rf",
        "*",
    };
    std::vector<juce::String> expected;
    for (auto name : names)
    {
        const auto folder = sandbox.getChildFile (juce::String::fromUTF8 (name));
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("song.wav");
        ASSERT_TRUE (file.create());
        EXPECT_TRUE (p::revealFile (file).wasOk()) << name;
        // For a file the opener gets the folder that holds it, not the file.
        expected.push_back (folder.getFullPathName());
    }
    // A folder is opened itself.
    EXPECT_TRUE (p::revealFile (sandbox.getChildFile ("-rf")).wasOk());
    // This folder is now expected twice, once through its song.wav and once directly, which makes
    // nine calls for eight names.
    expected.push_back (sandbox.getChildFile ("-rf").getFullPathName());

    // Each call arrives as exactly one argument; the openers run side by side, so in any order.
    auto calls = opener.waitForCalls (expected.size());
    ASSERT_EQ (calls.size(), expected.size());
    std::vector<juce::String> arrived;
    for (const auto& call : calls)
    {
        EXPECT_EQ (call.size(), 1) << call.joinIntoString ("|");
        arrived.push_back (call[0]);
    }
    std::sort (arrived.begin(), arrived.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (arrived, expected);

    // The working folder is the sandbox, so a touch that ran would have left its file here.
    EXPECT_EQ (sandbox.findChildFiles (juce::File::findFiles, false, "ran-*").size(), 0);
}

TEST (Opener, OnlyPlainHttpsAddressesAreOpened)
{
    tc::test::FakeOpener opener;
    WorkingFolder inside (opener.scratch());
    struct Case
    {
        juce::String address;
        bool opened;
    };
    // The accepted addresses must arrive character for character, shell syntax included. The
    // refused ones cover other schemes, a missing host, whitespace and control characters, text
    // before the scheme, excessive length and no text.
    const Case cases[] = {
        { "https://quillmoor.com/notes?v=1.6&x=$(touch${IFS}ran-url)`touch${IFS}ran-tick`;#'\"", true },
        { "https://example.org/" + juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac"), true },
        { "http://quillmoor.com/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "https://quillmoor.com/a b", false },
        { "https://quillmoor.com/\n--new-window", false },
        { "https://quillmoor.com/\ta", false },
        { " https://quillmoor.com/", false },
        { "-https://quillmoor.com/", false },
        { "https://quillmoor.com/" + juce::String::repeatedString ("x", 9000), false },
        { "", false },
    };
    std::vector<juce::StringArray> expected;
    for (const auto& c : cases)
    {
        const auto result = p::openAddress (c.address);
        EXPECT_EQ (result.wasOk(), c.opened) << c.address << ": " << result.getErrorMessage();
        // Only the first 40 characters are looked for, so a message may shorten the 9000-character
        // address and still pass.
        if (c.opened)
            expected.push_back (juce::StringArray (c.address));
        else
            EXPECT_TRUE (result.getErrorMessage().contains (c.address.substring (0, 40))) << result.getErrorMessage();
    }
    // StringArray has no ordering of its own, so the calls are ordered by their joined text.
    const auto sorted = [] (std::vector<juce::StringArray> calls) {
        std::sort (calls.begin(), calls.end(), [] (auto& a, auto& b) { return a.joinIntoString ("\n") < b.joinIntoString ("\n"); });
        return calls;
    };
    EXPECT_EQ (sorted (opener.waitForCalls (expected.size())), sorted (expected));
    juce::Thread::sleep (200); // a refused address would have started by now
    // Asking for one call more than the two expected lets an extra one show up in the count.
    EXPECT_EQ (opener.waitForCalls (expected.size() + 1, 0).size(), expected.size());
    EXPECT_EQ (opener.scratch().findChildFiles (juce::File::findFiles, false, "ran-*").size(), 0);
}

TEST (Opener, FailuresAreReportedNotPretended)
{
    tc::test::FakeOpener opener;
    const auto gone = opener.scratch().getChildFile ("deleted meanwhile.wav");
    const auto missing = p::revealFile (gone);
    EXPECT_TRUE (missing.failed());
    EXPECT_TRUE (missing.getErrorMessage().contains (gone.getFullPathName()));
    EXPECT_TRUE (p::revealFile (juce::File()).failed());

    // No opener on this system.
    p::detail::setOpenerForTesting (opener.scratch().getChildFile ("no-such-opener").getFullPathName());
    EXPECT_TRUE (p::openAddress ("https://quillmoor.com/").failed());
    // The scratch folder exists, so only the missing opener can make this fail.
    EXPECT_TRUE (p::revealFile (opener.scratch()).failed());
    p::detail::setOpenerForTesting ({});

    // None of the four failed requests above may have reached the fake opener.
    EXPECT_TRUE (opener.waitForCalls (1, 200).empty());
}

TEST (Opener, TheOpenerGetsTheDefaultBrokenPipeBack)
{
    // An ignored signal stays ignored across exec, so without a reset the opener would inherit
    // this setting.
    ASSERT_TRUE (p::ignoreBrokenPipes().wasOk());
    tc::test::TempFolder folder;
    const auto script = folder.folder.getChildFile ("opener");
    // The script gets the folder as $1, because a folder is opened itself. It writes signals.tmp
    // and renames it, so the loop below can't find a half-written file.
    const auto out = folder.folder.getChildFile ("signals");
    // SigIgn is the mask of ignored signals; SIGPIPE (13) is its bit 12.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\ngrep SigIgn /proc/$$/status > \"$1/signals.tmp\" && mv \"$1/signals.tmp\" \"$1/signals\"\n", false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));
    p::detail::setOpenerForTesting (script.getFullPathName());
    EXPECT_TRUE (p::revealFile (folder.folder).wasOk());
    p::detail::setOpenerForTesting ({});

    // Waits up to 1000 times 10 ms, ten seconds in all.
    for (int i = 0; i < 1000 && ! out.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    // A line "SigIgn: 0000000000001000" gives 0x1000, which is 1 << 12, so an opener still
    // ignoring SIGPIPE fails the check below.
    const auto mask = out.loadFileAsString().fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
    ASSERT_TRUE (out.existsAsFile());
    EXPECT_EQ (mask & (1 << (SIGPIPE - 1)), 0) << out.loadFileAsString();
}
} // namespace
