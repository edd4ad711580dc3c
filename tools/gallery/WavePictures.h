#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace tc::gallery
{

/** The waveform in both styles, as file names ("wave-3band-en.png", "wave-rgb-en.png") with
    their pictures. Its only texts are the labels, in English. */
std::vector<std::pair<juce::String, juce::Image>> wavePictures();

} // namespace tc::gallery
