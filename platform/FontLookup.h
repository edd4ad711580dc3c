#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tc::platform
{

/** Where an installed scalable face lives: its font file, and the face's index inside it
    (font collections such as .ttc hold several faces). */
struct InstalledFontFile
{
    juce::File file;
    int faceIndex = 0;
};

/** Asks the system's font service for `family` in `style`, and for any style of the family
    when that one is missing. nullopt when the family isn't installed or the font service
    can't start. The service may also answer to a family's other (e.g. localised) names, so
    the caller checks the family of the face it opens. Any thread. */
std::optional<InstalledFontFile> findInstalledFont (const juce::String& family, const juce::String& style);

} // namespace tc::platform
