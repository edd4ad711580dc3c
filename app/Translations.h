#pragma once

#include <juce_core/juce_core.h>

namespace tc
{

/** The interface language: 0 English, 1 Spanish, 2 simplified Chinese, 3 Japanese. */
int currentLanguage() noexcept;
void setCurrentLanguage (int language) noexcept;

/** The text for an English key in the current language, with "%1", "%2" and "%3"
    replaced by the arguments in one pass, so a value that itself holds "%2" is left as
    it is. A key missing from the table comes back unchanged. Any thread. */
juce::String tr (const juce::String& key, const juce::String& a1 = {}, const juce::String& a2 = {},
                 const juce::String& a3 = {});

} // namespace tc
