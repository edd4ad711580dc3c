#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tc
{

/** The one audio format registry: every reader of audio, and every test whether a file
    is audio, goes through it. Built once on first use from any thread; read-only after. */
juce::AudioFormatManager& formats();

} // namespace tc
