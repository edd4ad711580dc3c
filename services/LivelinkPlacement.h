#pragma once

#include <juce_core/juce_core.h>

namespace tc::livelink
{

/** Where a track sent to Live goes. A setting of the application (the settings dialog
    writes it, the Live link and the batch read it), so it lives with the settings. */
struct Placement
{
    bool clipOnOne = false;  // the clip starts on the 1, not with the intro
    bool toSelected = false; // onto the track selected in Live, not a new track
};

/** From the settings "clipStart" (default "intro") and "sendTo" (default "new"): trimmed,
    compared exactly, so only "one" and "selected" turn a flag on. */
inline Placement placementFromCodes (const juce::String& clipStart, const juce::String& sendTo)
{
    return { clipStart.trim() == "one", sendTo.trim() == "selected" };
}

} // namespace tc::livelink
