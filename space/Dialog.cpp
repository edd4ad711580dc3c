/*
 * Fills in JUCE's launch options for a dialog and starts it without waiting for it to close.
 */
#include "space/Dialog.h"

namespace tc::space
{

juce::DialogWindow* launchDialog (const juce::String& title, std::unique_ptr<juce::Component> content,
                                  juce::Component* around)
{
    juce::DialogWindow::LaunchOptions o;
    o.dialogTitle = title;
    o.dialogBackgroundColour = juce::Colour (0xFF111316);
    // release() gives up the pointer as setOwned takes it, so the content has one owner
    // throughout.
    o.content.setOwned (content.release());
    o.componentToCentreAround = around;
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    o.useBottomRightCornerResizer = false;
    return o.launchAsync();
}

} // namespace tc::space
