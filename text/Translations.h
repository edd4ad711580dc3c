#pragma once

#include <juce_core/juce_core.h>

namespace tc
{

/** The interface language: 0 English, 1 Spanish, 2 simplified Chinese, 3 Japanese.
    Any other value means English. Atomic; any thread. */
int currentLanguage() noexcept;
void setCurrentLanguage (int language) noexcept;

/** The text for an English key in the current language; a key the table doesn't hold
    comes back unchanged. The forms with values replace every "%1", "%2" and "%3" of the
    text in one pass, so whatever a value holds (a file name with "%2" in it) is inserted
    as it is. A placeholder with no value given, and "%4", are left for the caller.
    Keys are UTF-8; a null key gives the empty text. Any thread. */
juce::String tr (const char* key);
juce::String tr (const char* key, const juce::String& a);
juce::String tr (const char* key, const juce::String& a, const juce::String& b);
juce::String tr (const char* key, const juce::String& a, const juce::String& b, const juce::String& c);

/** Hands JUCE the current language's wording of the texts its own components show (its
    file browser's "Open", "Cancel", "file:" and the like), which JUCE looks up itself;
    English gives JUCE its own words. Call it after every change of language. Message thread. */
void translateJuceTexts();

/** The same for a key held in a juce::String. */
juce::String tr (const juce::String& key);
juce::String tr (const juce::String& key, const juce::String& a);
juce::String tr (const juce::String& key, const juce::String& a, const juce::String& b);
juce::String tr (const juce::String& key, const juce::String& a, const juce::String& b, const juce::String& c);

} // namespace tc
