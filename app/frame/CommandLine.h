#pragma once

#include <juce_core/juce_core.h>

/* What a launch asks for: help, or the paths it names, whether from its own command line or
   from a later launch that hands them over. Pure apart from looking at the file system. */
namespace tc
{

/** The paths a launch names, each absolute, in their order: those that exist (files,
    folders, or anything else the window then refuses itself) and those that name nothing. */
struct LaunchPaths
{
    juce::StringArray existing;
    juce::StringArray missing;

    /** Both lists, existing first: what a later launch hands over. */
    juce::StringArray all() const;
};

/** Each argument as a path: '~' stands for the home folder, a relative path is taken from
    `folder` (the launch's working folder). An argument is taken as it stands; only when
    that names nothing is it read again with one pair of enclosing quotes removed and white
    space trimmed, so a path that arrives wrapped in quotes opens too. Empty arguments are
    left out. */
LaunchPaths launchPaths (const juce::StringArray& arguments, const juce::File& folder);

/** True when an argument is --help or -h: the program answers with helpText and ends. */
bool asksForHelp (const juce::StringArray& arguments);

/** What Tactora does with its arguments, in the current language, ending in a line break. */
juce::String helpText();

} // namespace tc
