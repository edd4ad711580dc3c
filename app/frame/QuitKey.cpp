/*
 * Tests a key press for Ctrl+Q in either letter case, ignoring held mouse buttons.
 */
#include "app/frame/QuitKey.h"

namespace tc
{

bool isQuitKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return (code == 'q' || code == 'Q')
        && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
}

} // namespace tc
