#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace tc::gallery
{

/** The batch window's panel in the current language: waiting, warping and finished (with a
    waltz, a vocal, a speech, spots to check and tracks not read), as file names
    "batch-STATE-<code>.png" with their pictures. Needs the message loop and the scratch
    settings of the dialog pictures. */
std::vector<std::pair<juce::String, juce::Image>> batchPictures (const juce::String& code);

} // namespace tc::gallery
