/*
 * Fills numbered placeholders in a text in one pass and keeps the interface language number in an
 * atomic, so one thread can set it while others read it.
 */
#include "app/Translations.h"

#include <atomic>

namespace tc
{
namespace
{
std::atomic<int> language { 0 };

juce::String substitute (const juce::String& text, const juce::String* args, int count)
{
    juce::String out;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        // The bound '1' + count lets only %1 to %3 match for three arguments; "%4" or a closing
        // "%" is copied as it stands.
        if (c == '%' && *p >= '1' && *p < (juce::juce_wchar) ('1' + count))
        {
            out += args[*p - '1'];
            ++p;
        }
        else
            out += juce::String::charToString (c);
    }
    return out;
}
} // namespace

int currentLanguage() noexcept { return language.load(); }

void setCurrentLanguage (int l) noexcept { language.store (l); }

juce::String tr (const juce::String& key, const juce::String& a1, const juce::String& a2, const juce::String& a3)
{
    const juce::String args[] = { a1, a2, a3 };
    return substitute (key, args, 3);
}

} // namespace tc
