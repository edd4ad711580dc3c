#pragma once

#include <juce_core/juce_core.h>

namespace tc::platform
{

/** The system's interface language as a lower-case code of (at most) two letters: the first
    of LC_ALL, LC_MESSAGES and LANG that is set and not blank decides; "C", "C.<anything>"
    and "POSIX" there, or none of them set, give "en". Reads the environment only and leaves
    the C library's locale alone, so numbers keep their "." everywhere. Any thread. */
juce::String systemLanguageCode();

} // namespace tc::platform
