#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace tc::gallery
{

/** The export dialog, the settings dialog, the update banner and the vocal notice in the
    current language, as file names ending in "-<code>.png" with their pictures. Works on
    settings in a scratch home folder of its own, never the user's. */
std::vector<std::pair<juce::String, juce::Image>> dialogPictures (const juce::String& code);

} // namespace tc::gallery
