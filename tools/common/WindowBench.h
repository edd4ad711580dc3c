#pragma once

// What the benchmarks of the windows share: their options and a folder of their own.
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tc::bench
{

/** The number after `flag` among the options, given in pairs, else fallback; the last one
    given wins. */
inline double option (int argc, char** argv, const char* flag, double fallback)
{
    for (int i = 1; i + 1 < argc; i += 2)
        if (juce::String (argv[i]) == flag)
            fallback = std::atof (argv[i + 1]);
    return fallback;
}

/** Makes the temporary folder and points the settings into it: a benchmark never reads or
    writes the user's own. */
inline juce::File settingsInside (const juce::TemporaryFile& folder)
{
    const auto dir = folder.getFile();
    dir.createDirectory();
    ::setenv ("XDG_CONFIG_HOME", dir.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    return dir;
}

} // namespace tc::bench
