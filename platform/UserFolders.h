#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tc::platform
{

/** The folder that holds the user's application settings: $XDG_CONFIG_HOME when it is an
    absolute path, else ~/.config. Read from the environment on every call; neither checked
    nor created. Never fails. Any thread. */
juce::File userConfigFolder();

/** The user's Music folder: the XDG_MUSIC_DIR line of user-dirs.dirs in the config folder
    when it names one, else ~/Music. Read on every call; neither checked nor created. A
    missing, oversized or unreadable user-dirs.dirs gives the fallback. Any thread. */
juce::File userMusicFolder();

namespace detail
{
/** The Music folder named by the text of a user-dirs.dirs file, if it names one. Values are
    read as the file's shell-style double quotes; nothing is run or expanded but a leading
    $HOME. A folder set to the home folder itself means the user has none. */
std::optional<juce::File> musicDirFromUserDirs (const juce::String& text, const juce::File& home);
} // namespace detail

} // namespace tc::platform
