#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace tc::gallery
{

/** The export dialog, the settings dialog, the update banner and the vocal notice in the
    current language, as file names ending in "-<code>.png" with their pictures. Works on
    settings in a scratch home folder of its own, never the user's. */
std::vector<std::pair<juce::String, juce::Image>> dialogPictures (const juce::String& code);

/** A component on a dark margin of 12 px, children and all. */
juce::Image picture (juce::Component& c);

} // namespace tc::gallery
