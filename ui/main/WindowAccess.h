#pragma once

#include "writers/ClipSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tc
{

struct Analysis;

/** What the main window's parts reach in the window: its status line, the open track, the
    marker spacing, and the component their dialogs and choosers belong to. The window fills
    it once, before any part runs. Message thread. */
struct WindowAccess
{
    juce::Component& window;
    /** The status line's one writer. */
    std::function<void (const juce::String& text, juce::Colour colour)> setStatus;
    /** True when the text shows whole in the status line. */
    std::function<bool (const juce::String& text)> statusFits;
    /** The installed analysis; null while nothing is open. */
    std::function<const Analysis*()> track;
    std::function<MarkerSpacing()> markerSpacing;
};

} // namespace tc
