#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tc::harness
{

/** Whether a command-line argument is UTF-8 text. JUCE's strings can't carry anything
    else safely, so a file name that isn't is refused before it becomes a juce::File. */
bool isUtf8 (const std::string& argument);

/** The file an argument names, relative ones from the current folder. The argument must be
    UTF-8 (isUtf8). */
juce::File fileArgument (const std::string& argument);

/** Whether two paths name the same file: the same file on disk (links followed), or the
    same absolute path when either doesn't exist. */
bool sameFile (const juce::File& a, const juce::File& b);

} // namespace tc::harness
