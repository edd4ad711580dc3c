/*
 * Checks how Live's Remote Scripts folder is found, how the script is installed into it and how
 * its version line is read. Each fixture test works in a temporary home, where helpers lay out
 * Live's preferences, libraries, a script to install and an older install. The folder search reads
 * the Library.cfg files placed there, and the installer takes its source, target and copy function
 * as arguments, so a test can make one copy fail. Results are compared as whole folder snapshots,
 * which catches extra files as well as missing ones. The tests share the home's subfolders and
 * rely on `clean` running around each of them.
 */
#include "livelink/ScriptInstall.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
namespace detail = tc::livelink::detail;

// Line ends as given (JUCE's replaceWithText would make them CR LF).
bool write (const juce::File& file, const juce::String& text)
{
    // The two false flags select UTF-8 without a byte order mark.
    return file.replaceWithText (text, false, false, nullptr);
}

// A null `projectName` leaves the element out, while a pointer to an empty string writes an empty
// value; the tests need both. Values go in unescaped, so they must not contain characters special
// to XML, such as & or a double quote.
juce::String config (const juce::String& projectPath, const juce::String* projectName, bool lowerCase = false)
{
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ableton>\n <ContentLibrary>\n  <UserLibrary>\n"
                       "   <LibraryProject>\n    <ProjectPath Value=\""
                       + projectPath + "\"/>\n";
    if (projectName != nullptr)
        xml += "    <ProjectName Value=\"" + *projectName + "\"/>\n";
    xml += "   </LibraryProject>\n  </UserLibrary>\n </ContentLibrary>\n</Ableton>\n";
    // Lowers the element names below the root and leaves the `Value` attributes alone. The
    // replacement runs over the whole text, but a value such as "User Library" is spared by its
    // space.
    if (lowerCase)
        xml = xml.replace ("ContentLibrary", "contentlibrary").replace ("UserLibrary", "userlibrary")
                  .replace ("LibraryProject", "libraryproject").replace ("ProjectPath", "projectpath")
                  .replace ("ProjectName", "projectname");
    return xml;
}

// Every file under a folder with its bytes, links as their targets: an install to compare.
std::map<juce::String, juce::String> contents (const juce::File& folder)
{
    std::map<juce::String, juce::String> all;
    for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto f = e.getFile();
        // Relative keys let an install be compared with a map written by hand.
        const auto key = f.getRelativePathFrom (folder);
        // The link test comes first because the later ones would look through the link at its
        // target. Folders get an entry of their own, so losing an empty one would show.
        all[key] = f.isSymbolicLink() ? "-> " + f.getNativeLinkedTarget() : f.isDirectory() ? "/" : f.loadFileAsString();
    }
    return all;
}

struct ScriptInstall : ::testing::Test
{
    juce::File home = tc::test::temporaryHome();

    // Cleaning before the test as well covers files left by a run that ended before its TearDown.
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    void clean()
    {
        // Has to name each top-level entry that the tests create in the home; one that is missing
        // here would leak into the next test. `blocker` is a plain file, which deleteRecursively
        // removes too.
        for (const auto* name : { "Library", "Music", "libs", "src", "blocker" })
            home.getChildFile (name).deleteRecursively();
    }

    juce::File preferences() const { return home.getChildFile ("Library/Preferences/Ableton"); }

    /** A Library.cfg of Live `version`, modified `minutesAgo` minutes ago. */
    void writeConfig (const juce::String& version, const juce::String& text, int minutesAgo)
    {
        const auto cfg = preferences().getChildFile ("Live " + version).getChildFile ("Library.cfg");
        // A failed ASSERT leaves only this helper, and it needs the helper to return void.
        ASSERT_TRUE (cfg.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (write (cfg, text));
        // Set after writing, since writing renews the time. Explicit ages keep the order of the
        // configs independent of the order in which a test writes them. Writing the same version
        // again replaces its text and its age.
        ASSERT_TRUE (cfg.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutesAgo)));
    }

    // Creates the folder with its parents, but no "User Library" inside: a test adds that where
    // the library should count as existing.
    juce::File library (const juce::String& path) const
    {
        const auto f = home.getChildFile ("libs").getChildFile (path);
        f.createDirectory();
        return f;
    }

    // Where the search ends when no config is usable. Only the path is built; nothing is created.
    juce::File fallback() const { return home.getChildFile ("Music/Ableton/User Library/Remote Scripts"); }

    // Two Python files at the top level, which an install carries, and two decoys, which it must
    // leave behind: a Python file in a subfolder and a text file beside the scripts.
    juce::File source() const
    {
        const auto src = home.getChildFile ("src/Tactora Remote Script");
        src.getChildFile ("sub").createDirectory();
        write (src.getChildFile ("__init__.py"), "VERSION = \"2.0\"\n");
        write (src.getChildFile ("other.py"), "# new\n");
        write (src.getChildFile ("sub/deep.py"), "# not carried\n");
        write (src.getChildFile ("notes.txt"), "not carried\n");
        return src;
    }

    // Holds the same two script names with older text, plus things that belong to the user: a
    // file, a folder with a file in it, and a link.
    juce::File oldInstall (const juce::File& scripts) const
    {
        const auto old = scripts.getChildFile ("Tactora");
        old.getChildFile ("keep").createDirectory();
        write (old.getChildFile ("__init__.py"), "VERSION = \"1.0\"\n");
        write (old.getChildFile ("other.py"), "# old\n");
        write (old.getChildFile ("user.cfg"), "mine\n");
        write (old.getChildFile ("keep/a.txt"), "kept\n");
        // The target is relative and is never created by the tests, so the link can only be kept
        // as a link, not by copying what it points to.
        juce::File::createSymbolicLink (old.getChildFile ("link"), "../elsewhere", true);
        return old;
    }

    // The copy function for installs that should succeed; the failure test passes one that refuses
    // a chosen file name.
    static bool copy (const juce::File& from, const juce::File& to) { return from.copyFileTo (to); }

    // Looks beside the install, not inside it, for leftovers of the installer's work. The iterator
    // isn't told to skip hidden files, so names that start with a dot are listed.
    static bool noTemporaries (const juce::File& scripts)
    {
        for (const auto& e : juce::RangedDirectoryIterator (scripts, false, "*", juce::File::findFilesAndDirectories))
            if (e.getFile().getFileName().startsWith (".Tactora"))
                return false;
        return true;
    }
};

TEST_F (ScriptInstall, WithoutLivesPreferencesTheMusicFolderIsUsed)
{
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), fallback());
    // Asking for the folder must not create it.
    EXPECT_FALSE (fallback().exists());
}

TEST_F (ScriptInstall, TheNewestConfigNamingAnExistingLibraryWins)
{
    const auto older = library ("Older"), newer = library ("Newer");
    const juce::String user ("User Library");
    older.getChildFile (user).createDirectory();
    newer.getChildFile (user).createDirectory();
    writeConfig ("11.3.4", config (older.getFullPathName(), &user), 60);
    writeConfig ("12.0", config (newer.getFullPathName(), &user), 10);
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), newer.getChildFile ("User Library/Remote Scripts"));

    // Now the lower version has the newer file, 1 minute old against 10, and it wins: the
    // modification time decides, not the version number.
    writeConfig ("11.3.4", config (older.getFullPathName(), &user), 1);
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), older.getChildFile ("User Library/Remote Scripts"));

    // The newest names a folder that is gone: the next newest serves.
    older.getChildFile (user).deleteRecursively();
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), newer.getChildFile ("User Library/Remote Scripts"));
}

TEST_F (ScriptInstall, ConfigsAreReadLeniently)
{
    const auto lib = library ("Lib");
    lib.getChildFile ("User Library").createDirectory();
    lib.getChildFile ("Mine").createDirectory();
    const juce::String mine ("Mine");

    // Without a name the folder is taken to be "User Library".
    writeConfig ("12", config (lib.getFullPathName(), nullptr), 5);   // no ProjectName
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), lib.getChildFile ("User Library/Remote Scripts"));

    writeConfig ("12", config (lib.getFullPathName(), &mine, true), 5);   // lower-case element names
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), lib.getChildFile ("Mine/Remote Scripts"));
}

TEST_F (ScriptInstall, UnsafeOrUnreadableConfigsAreSkipped)
{
    const auto safe = library ("Safe");
    safe.getChildFile ("User Library").createDirectory();
    // These folders exist so that a bad name leads somewhere real: ".." from Inner is Outer, and
    // "a/b" under Outer is there too. Were they missing, the cases would pass merely because the
    // folder doesn't exist.
    const auto inner = library ("Outer/Inner");
    library ("Outer/a/b");
    const auto big = library ("Big");
    big.getChildFile ("User Library").createDirectory();
    const juce::String user ("User Library"), up (".."), here ("."), deeper ("a/b"), empty;
    const auto outer = inner.getParentDirectory().getFullPathName();

    // Each text goes into the newest config, so falling back to the older one shows it was
    // skipped. The oversized case names an existing library and is well formed; its comment of
    // 1,100,000 characters puts it above 1,048,576 bytes, so size alone must rule it out.
    const std::pair<const char*, juce::String> cases[] = {
        { "ProjectName climbs out", config (inner.getFullPathName(), &up) },
        { "ProjectName is the folder itself", config (inner.getFullPathName(), &here) },
        { "ProjectName is two components", config (outer, &deeper) },
        { "ProjectName is empty", config (outer, &empty) },
        { "ProjectPath is relative", config ("libs/Safe", &user) },
        { "ProjectPath is empty", config ("", &user) },
        { "no ProjectPath", config (outer, &user).replace ("ProjectPath", "Elsewhere") },
        { "not XML", "<Ableton><ContentLibrary>" },
        { "over 1 MiB", config (big.getFullPathName(), &user).replace ("<Ableton>", "<Ableton><!--" + juce::String::repeatedString ("x", 1100000) + "-->") },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        // Drops the previous case's configs, so that only the two written below compete.
        preferences().deleteRecursively();
        writeConfig ("10", config (safe.getFullPathName(), &user), 60);
        writeConfig ("12", text, 1);
        EXPECT_EQ (tc::livelink::remoteScriptsFolder(), safe.getChildFile ("User Library/Remote Scripts"));
    }

    // Only "Live *" folders count, and only a Library.cfg that is a file.
    preferences().deleteRecursively();
    writeConfig ("10", config (safe.getFullPathName(), &user), 60);
    // This config is newer and names a library that exists, so it would win if its folder's name
    // were not checked.
    const auto other = preferences().getChildFile ("Other 12/Library.cfg");
    other.getParentDirectory().createDirectory();
    write (other, config (big.getFullPathName(), &user));
    // Makes a folder called Library.cfg, which must be passed over without ending the search.
    preferences().getChildFile ("Live 12/Library.cfg").createDirectory();
    EXPECT_EQ (tc::livelink::remoteScriptsFolder(), safe.getChildFile ("User Library/Remote Scripts"));
}

TEST_F (ScriptInstall, CopiesTheTopLevelPythonFilesOnly)
{
    const auto scripts = fallback();
    ASSERT_TRUE (detail::installScriptInto (source(), scripts, copy).wasOk());
    // Comparing the whole map also shows that neither decoy from `source` came along.
    const std::map<juce::String, juce::String> expected { { "__init__.py", "VERSION = \"2.0\"\n" }, { "other.py", "# new\n" } };
    EXPECT_EQ (contents (scripts.getChildFile ("Tactora")), expected);
    EXPECT_TRUE (noTemporaries (scripts));
}

TEST_F (ScriptInstall, OverAnOlderInstallTheUsersFilesStay)
{
    const auto scripts = fallback();
    oldInstall (scripts);
    ASSERT_TRUE (detail::installScriptInto (source(), scripts, copy).wasOk());
    // The two script files have the new text; the other four entries are the user's, with the link
    // still a link to the same target.
    const std::map<juce::String, juce::String> expected {
        { "__init__.py", "VERSION = \"2.0\"\n" }, { "other.py", "# new\n" }, { "user.cfg", "mine\n" },
        { "keep", "/" },                          { "keep/a.txt", "kept\n" }, { "link", "-> ../elsewhere" },
    };
    EXPECT_EQ (contents (scripts.getChildFile ("Tactora")), expected);
    EXPECT_TRUE (noTemporaries (scripts));
}

TEST_F (ScriptInstall, AFailedCopyLeavesTheOldInstallWhole)
{
    const auto scripts = fallback();
    const auto old = oldInstall (scripts);
    const auto before = contents (old);
    const auto src = source();

    // One name belongs to the script and the other to the user's `keep` folder. Since a refused
    // a.txt must fail the install, the user's files have to pass through the copy function as
    // well.
    for (const auto* failing : { "other.py", "a.txt" })
    {
        SCOPED_TRACE (failing);
        const auto result = detail::installScriptInto (src, scripts, [failing] (const juce::File& from, const juce::File& to) {
            // The refused file isn't written at all, because the comparison is false before
            // copyFileTo is reached.
            return from.getFileName() != failing && from.copyFileTo (to);
        });
        EXPECT_EQ (result.getErrorMessage(), "Can't copy the script to " + old.getFullPathName());
        // The snapshot includes the user's files and the link, so a half-replaced install would
        // show here.
        EXPECT_EQ (contents (old), before);
        EXPECT_TRUE (noTemporaries (scripts));
    }
}

TEST_F (ScriptInstall, FailuresSayWhy)
{
    // No source path at all and, below, a source folder without scripts lead to the same message.
    EXPECT_EQ (detail::installScriptInto ({}, fallback(), copy).getErrorMessage(), "The Live script is missing from Tactora.");
    const auto empty = home.getChildFile ("src/empty");
    empty.createDirectory();
    EXPECT_EQ (detail::installScriptInto (empty, fallback(), copy).getErrorMessage(), "The Live script is missing from Tactora.");

    const auto blocker = home.getChildFile ("blocker");
    write (blocker, "a file where a folder should be");
    // The parent of this path is a plain file, so no folder can be made below it.
    const auto scripts = blocker.getChildFile ("Remote Scripts");
    EXPECT_EQ (detail::installScriptInto (source(), scripts, copy).getErrorMessage(),
               "Can't create " + scripts.getChildFile ("Tactora").getFullPathName());

    fallback().createDirectory();
    // Here the parent is fine but the target's own name is taken by a file. The message names the
    // target in both cases.
    write (fallback().getChildFile ("Tactora"), "a file named like the script");
    EXPECT_EQ (detail::installScriptInto (source(), fallback(), copy).getErrorMessage(),
               "Can't create " + fallback().getChildFile ("Tactora").getFullPathName());
}

TEST_F (ScriptInstall, TheCarriedScriptInstallsFromBesideTheProgram)
{
    const auto carried = tc::livelink::bundledScript();
    ASSERT_TRUE (carried.getChildFile ("__init__.py").existsAsFile()) << "the build places it beside the tests";
    EXPECT_FALSE (tc::livelink::scriptInstalled());

    // Takes no arguments: the source is the bundled script and, as no config exists in this home,
    // the target is the fallback folder.
    ASSERT_TRUE (tc::livelink::installScript().wasOk());
    EXPECT_TRUE (tc::livelink::scriptInstalled());
    EXPECT_EQ (fallback().getChildFile ("Tactora/__init__.py").loadFileAsString(),
               carried.getChildFile ("__init__.py").loadFileAsString());

    // Reads the version from the source tree instead of the copy beside the program, so an
    // outdated copy with another version would fail the last check.
    const auto source = juce::File (TACTORA_SOURCE_DIR).getChildFile ("resources/remote-script/__init__.py");
    const auto version = detail::versionFromText (source.loadFileAsString());
    EXPECT_TRUE (version.isNotEmpty());
    EXPECT_EQ (tc::livelink::carriedVersion(), version);
}

TEST (ScriptVersion, TheVersionLine)
{
    // The line must start in the first column with exactly "VERSION = ", so an indented,
    // commented, lower-case or differently spaced one yields nothing. Quotes of either kind and
    // trailing spaces are dropped, a bare 7 is accepted, and the first of two matching lines
    // counts.
    const std::pair<const char*, const char*> cases[] = {
        { "VERSION = \"1.2.3\"\n", "1.2.3" },
        { "VERSION = '1.2'\n", "1.2" },
        { "VERSION = \"1.0\"   \n", "1.0" },
        { "VERSION = 7", "7" },
        { "\"\"\"doc\"\"\"\nVERSION = \"3\"\nVERSION = \"4\"\n", "3" },
        { "VERSION=\"1.0\"\n", "" },
        { "VERSION  = \"1.0\"\n", "" },
        { "version = \"1.0\"\n", "" },
        { "  VERSION = \"1.0\"\n", "" },
        { "# VERSION = \"1.0\"\n", "" },
        { "", "" },
    };
    for (const auto& [text, version] : cases)
        EXPECT_EQ (detail::versionFromText (text), version) << text;
}
} // namespace
