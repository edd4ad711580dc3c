#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc
{

/** Ctrl+Q, with no other modifier: the key that asks to quit. */
bool isQuitKey (const juce::KeyPress& key);

} // namespace tc
