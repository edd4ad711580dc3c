/*
 * Checks where the user's configuration and music folders are found. The first test feeds
 * user-dirs text straight to the parser, the second varies XDG_CONFIG_HOME, and the third joins
 * both by placing a user-dirs.dirs in a temporary configuration folder and asking for the music
 * folder.
 */
#include "platform/UserFolders.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
namespace p = tc::platform;

TEST (UserFolders, MusicFolderFromUserDirs)
{
    const juce::File home ("/home/ann");
    struct Case
    {
        const char* text;
        std::optional<juce::File> expected;
    };
    // The parser replaces a leading $HOME with the given home, so "$HOME/Musik" becomes
    // /home/ann/Musik. In the third case the file text holds \" inside the quotes, which is read
    // as a plain quote. Unusable values give nullopt, leaving the fallback to the caller.
    const Case cases[] = {
        { "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", juce::File ("/home/ann/Musik") },
        { "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_MUSIC_DIR=\"/data/music\"", juce::File ("/data/music") },
        { "XDG_MUSIC_DIR=\"$HOME/My \\\"Tunes\\\"\"", juce::File ("/home/ann/My \"Tunes\"") },
        { "XDG_MUSIC_DIR=\"$HOME/\"", std::nullopt },     // set to home: the user has none
        { "XDG_MUSIC_DIR=\"relative\"", std::nullopt },
        { "XDG_MUSIC_DIR=\"$HOME/unterminated", std::nullopt },
        { "XDG_MUSIC_DIR=\"$(rm -rf ~)\"", std::nullopt }, // nothing is run or expanded
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p::detail::musicDirFromUserDirs (c.text, home), c.expected) << c.text;
}

TEST (UserFolders, ConfigFolderFollowsXdgConfigHome)
{
    const auto home = tc::test::temporaryHome();
    struct Case
    {
        const char* value; // nullptr: unset
        juce::File expected;
    };
    // A relative, empty or unset value falls back to .config in the home folder.
    const Case cases[] = {
        { "/srv/conf", juce::File ("/srv/conf") },
        { "relative/config", home.getChildFile (".config") },
        { "", home.getChildFile (".config") },
        { nullptr, home.getChildFile (".config") },
    };
    tc::test::ScopedVariable variable ("XDG_CONFIG_HOME", nullptr);
    for (const auto& c : cases)
    {
        variable.set (c.value);
        EXPECT_EQ (p::userConfigFolder(), c.expected) << (c.value != nullptr ? c.value : "(unset)");
    }
}

TEST (UserFolders, MusicFolderReadsUserDirsOfTheConfigFolder)
{
    const auto home = tc::test::temporaryHome();
    tc::test::TempFolder config;
    tc::test::ScopedVariable variable ("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8());
    const auto dirs = config.folder.getChildFile ("user-dirs.dirs");

    EXPECT_EQ (p::userMusicFolder(), home.getChildFile ("Music")); // no file

    ASSERT_TRUE (dirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Klang\"\n"));
    EXPECT_EQ (p::userMusicFolder(), home.getChildFile ("Klang"));

    // Home itself doesn't count as a music folder, so the answer is Music again, as with no file.
    ASSERT_TRUE (dirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME\"\n"));
    EXPECT_EQ (p::userMusicFolder(), home.getChildFile ("Music"));

    // Something far too large to be a user-dirs.dirs is not read.
    ASSERT_TRUE (dirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Klang\"\n" + juce::String::repeatedString ("#", 70000)));
    // The first line alone would give Klang, as above, so the fallback here comes from the size.
    EXPECT_EQ (p::userMusicFolder(), home.getChildFile ("Music"));
}
} // namespace
