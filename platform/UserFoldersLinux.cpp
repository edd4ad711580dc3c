/*
 * Finds the settings and Music folders from the environment and the text of user-dirs.dirs.
 * userMusicFolder() looks for that file in the folder userConfigFolder() gives, and hands its text
 * to musicDirFromUserDirs(), which unquotes the value and resolves it. A step that finds nothing
 * usable leads to a folder under home.
 */
#include "platform/UserFolders.h"

namespace tc::platform
{
namespace
{
// user-dirs.dirs is a few lines; anything much larger is not one.
constexpr juce::int64 maxUserDirsBytes = 65536;

juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The text of a double-quoted value, from just after its opening quote; nullopt when it is
// never closed. Shell rules: only \" \\ \$ \` are escapes.
std::optional<juce::String> unquote (juce::String::CharPointerType p)
{
    juce::String unquoted;
    for (; ! p.isEmpty(); ++p)
    {
        if (*p == '\\' && ! (p + 1).isEmpty())
        {
            ++p;
            unquoted += juce::String::charToString (*p);
        }
        else if (*p == '"')
            return unquoted;
        else
            unquoted += juce::String::charToString (*p);
    }
    return std::nullopt;
}
} // namespace

namespace detail
{
std::optional<juce::File> musicDirFromUserDirs (const juce::String& fileText, const juce::File& home)
{
    std::optional<juce::File> found;
    for (auto line : juce::StringArray::fromLines (fileText))
    {
        line = line.trim();
        if (! line.startsWith ("XDG_MUSIC_DIR="))
            continue;
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
        if (value.startsWithChar ('"'))
        {
            const auto unquoted = unquote (value.getCharPointer() + 1);
            // A value whose quote never closes is skipped, and an earlier good line stays in
            // force.
            if (! unquoted)
                continue;
            value = *unquoted;
        }
        juce::File dir;
        // "$HOME/Music" leaves "/Music" after the five characters of $HOME. The slash has to go,
        // because getChildFile() takes an absolute path as it stands and would drop home.
        if (value == "$HOME" || value.startsWith ("$HOME/"))
            dir = home.getChildFile (value.substring (5).trimCharactersAtStart ("/"));
        else if (value.startsWithChar ('/'))
            dir = juce::File (value);
        else
            continue;
        // The last usable line wins, so one that names home also clears a folder found before it.
        found = dir == home ? std::optional<juce::File>() : std::optional<juce::File> (dir);
    }
    return found;
}
} // namespace detail

juce::File userConfigFolder()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
    return homeFolder().getChildFile (".config");
}

juce::File userMusicFolder()
{
    const auto home = homeFolder();
    const auto dirs = userConfigFolder().getChildFile ("user-dirs.dirs");
    // The size is checked before loading, so an oversized file is never read into memory.
    if (dirs.existsAsFile() && dirs.getSize() < maxUserDirsBytes)
        if (auto music = detail::musicDirFromUserDirs (dirs.loadFileAsString(), home))
            return *music;
    return home.getChildFile ("Music");
}

} // namespace tc::platform
