#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tc::livelink
{

/** The "Remote Scripts" folder of the User Library Live uses: from the newest
    "Library.cfg" under $HOME/Library/Preferences/Ableton/Live * that names an
    existing User Library, else the Music folder's "Ableton/User Library/Remote
    Scripts" (existing or not). A "Library.cfg" over 1 MiB, or one whose ProjectPath
    isn't absolute or whose ProjectName isn't one plain path component, is skipped.
    Reads the disk; never fails. */
juce::File remoteScriptsFolder();

/** The script Tactora carries, "Tactora Remote Script": in the bundle's Resources, else
    beside the executable; the first of them holding "__init__.py". Empty when neither. */
juce::File bundledScript();

/** Installs the carried script's top-level ".py" files as "Tactora" in
    remoteScriptsFolder(). The new folder is built beside the old one under a hidden
    name, gets what the old folder holds beyond those files, and then takes its place
    by renames, so a failure leaves the old install as it was and no temporary behind.
    The error message is the translated text to show. */
juce::Result installScript();

/** Whether "Tactora/__init__.py" exists in remoteScriptsFolder(). */
bool scriptInstalled();

/** The version of the carried script: its "VERSION = " line's value; empty without one. */
juce::String carriedVersion();

namespace detail
{
/** The value of the first line that begins with exactly "VERSION = ", trimmed and
    unquoted; empty when there is none. */
juce::String versionFromText (const juce::String& initPy);

/** Copies one file; false on failure. installScriptInto's tests put in one that fails. */
using CopyFile = std::function<bool (const juce::File& from, const juce::File& to)>;

/** installScript with its source and "Remote Scripts" folder given, and the copy used. */
juce::Result installScriptInto (const juce::File& source, const juce::File& scriptsFolder, const CopyFile& copy);

/** The "Remote Scripts" folder named by one "Library.cfg", when it names an existing
    User Library; else an empty File. */
juce::File scriptsFolderFromConfig (const juce::File& libraryCfg);
} // namespace detail

} // namespace tc::livelink
