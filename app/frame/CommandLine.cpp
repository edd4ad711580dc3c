/*
 * Turns launch arguments into absolute paths, split by whether they exist, and supplies the
 * translated usage text for the help options. launchPaths resolves each argument through pathOf,
 * looks at the file system and fills one of two lists.
 */
#include "app/frame/CommandLine.h"

#include "text/Translations.h"

namespace tc
{
namespace
{
// juce::File expands a leading '~' itself. Anything else is resolved against the folder, dots
// included: from /m/live, "../a.wav" gives /m/a.wav.
juce::File pathOf (const juce::String& argument, const juce::File& folder)
{
    if (argument.startsWithChar ('/') || argument.startsWithChar ('~'))
        return juce::File (argument);
    return folder.getChildFile (argument);
}
} // namespace

juce::StringArray LaunchPaths::all() const
{
    auto paths = existing;
    paths.addArray (missing);
    return paths;
}

LaunchPaths launchPaths (const juce::StringArray& arguments, const juce::File& folder)
{
    LaunchPaths paths;
    for (const auto& argument : arguments)
    {
        if (argument.trim().isEmpty())
            continue;
        auto file = pathOf (argument, folder);
        // The second reading replaces the first only if it exists, so an argument that fails both
        // ways is listed as missing with its quotes still on.
        if (! file.exists())
            if (const auto unwrapped = argument.unquoted().trim(); unwrapped.isNotEmpty() && pathOf (unwrapped, folder).exists())
                file = pathOf (unwrapped, folder);
        (file.exists() ? paths.existing : paths.missing).add (file.getFullPathName());
    }
    return paths;
}

bool asksForHelp (const juce::StringArray& arguments)
{
    return arguments.contains ("--help") || arguments.contains ("-h");
}

juce::String helpText()
{
    return tr ("Usage: Tactora [FILE|FOLDER...]\n"
               "Finds the beats, bars, the 1, the tempo and the meter of music, lets you fix the grid, and sends the "
               "track to Ableton Live, saves it as a Live Set or exports it stretched to a tempo.\n"
               "One audio file opens in the main window; several files or a folder go to the batch window. Relative "
               "paths are taken from the current folder. While Tactora runs, a new launch hands its paths to the "
               "running window and ends.\n"
               "Options:\n"
               "  -h, --help  show this text and end\n");
}

} // namespace tc
