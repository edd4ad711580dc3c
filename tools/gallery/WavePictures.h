#pragma once

#include <juce_core/juce_core.h>

namespace tc::gallery
{

/** Writes the waveform in both styles ("wave-3band-en.png", "wave-rgb-en.png") into dir;
    returns how many pictures failed to save. */
int wavePictures (const juce::File& dir);

} // namespace tc::gallery
