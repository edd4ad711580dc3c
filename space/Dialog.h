#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tc::space
{

/** Opens one of the application's dialogs: `content` (which it then owns, at its own fixed
    size) on the dark background, titled `title` in a native title bar, centred on `around`,
    closed by Escape, modal without blocking and deleted when dismissed. Returns the dialog.
    Message thread. */
juce::DialogWindow* launchDialog (const juce::String& title, std::unique_ptr<juce::Component> content,
                                  juce::Component* around);

} // namespace tc::space
