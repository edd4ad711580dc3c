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

} // namespace tc::test
