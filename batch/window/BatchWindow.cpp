/*
 * Closes and deletes the batch window in two stages, so that a question can be answered in
 * between. A close with no tracks goes straight to the deferred delete, while one with tracks
 * first passes through an asynchronous alert whose callback requests the same delete.
 */
#include "batch/window/BatchWindow.h"

#include "text/Translations.h"
#include "batch/PanelText.h"
#include "batch/window/BatchPanel.h"

namespace tc
{
namespace
{
// Deletes the window later, on the message thread, unless it has gone some other way.
void postClose (juce::Component::SafePointer<BatchWindow> window)
{
    // If the window is already gone, getComponent() gives null and the delete does nothing.
    juce::MessageManager::callAsync ([window] { delete window.getComponent(); });
}
} // namespace

BatchWindow::BatchWindow (BatchPanel* panelToOwn)
    : juce::DocumentWindow (tr ("Tactora Batch"), juce::Colour (0xFF111316),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      panel (panelToOwn)
{
    setUsingNativeTitleBar (true);
    // The window deletes the panel as its content, so the destructor must not delete it again.
    setContentOwned (panel, true);
    setResizable (false, false);
}

BatchWindow::~BatchWindow() = default;

void BatchWindow::closeButtonPressed()
{
    // The answer may come after the window is gone, so the callback holds this and not `this`.
    const SafePointer<BatchWindow> safe (this);
    const int tracks = panel->trackCount();
    if (tracks == 0)
    {
        postClose (safe);
        return;
    }

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (tr ("Close the batch?"))
                                      .withMessage (batch::closeQuestion (tracks, panel->jobRunning()))
                                      .withButton (tr ("CLOSE THE BATCH"))
                                      .withButton (tr ("KEEP IT"))
                                      .withAssociatedComponent (this),
                                  [safe] (int answer) {
                                      if (answer == 1)
                                          postClose (safe);
                                  });
}

} // namespace tc
