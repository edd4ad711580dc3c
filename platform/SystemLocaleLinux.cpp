#include "platform/SystemLocale.h"

namespace tc::platform
{

// juce::SystemStats::getUserLanguage() would do this through setlocale (LC_ALL, ""), which
// stays in force and turns the decimal point into a comma for many users.
juce::String systemLanguageCode()
{
    for (auto name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto v = juce::SystemStats::getEnvironmentVariable (name, {}).trim();
        if (v.isEmpty())
            continue;
        if (v == "C" || v.startsWith ("C.") || v == "POSIX")
            return "en";
        return v.substring (0, 2).toLowerCase();
    }
    return "en";
}

} // namespace tc::platform
