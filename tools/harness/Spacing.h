#pragma once

#include "writers/ClipSpec.h"

#include <string>

namespace tc::harness
{

/** The settings words of the marker spacing: "beat", "bar", "8bars"; false for others. */
inline bool parseSpacing (const std::string& text, MarkerSpacing& spacing)
{
    if (text == "beat")
        spacing = everyBeat;
    else if (text == "bar")
        spacing = everyBar;
    else if (text == "8bars")
        spacing = every8Bars;
    else
        return false;
    return true;
}

} // namespace tc::harness
