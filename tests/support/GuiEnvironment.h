#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc::test
{

// GuiEnvironment.cpp starts JUCE's GUI once for the whole GUI test program.

/** Runs the message loop for a while: async clicks, text-change and change messages. */
inline void settle (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The first child button of `parent` showing that caption, or null. */
inline juce::Button* captioned (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}

} // namespace tc::test
