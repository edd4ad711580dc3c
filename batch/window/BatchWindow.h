#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc
{

class BatchPanel;

/** The batch window, "Tactora Batch": a native-titled window with minimise and close,
    always the size of the panel it owns, never resizable. The main window creates it on the
    first batch and keeps a safe pointer to it; it deletes itself when the batch is closed.
    Message thread. */
class BatchWindow : public juce::DocumentWindow
{
public:
    /** Takes ownership of the panel as its content and takes its size. */
    explicit BatchWindow (BatchPanel* panelToOwn);
    ~BatchWindow() override;

    /** Closes an empty batch at once; with tracks, asks first ("Close the batch?"), and
        only CLOSE THE BATCH closes it. Closing deletes the window, and with it the panel,
        which stops a running job. */
    void closeButtonPressed() override;

    BatchPanel* const panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatchWindow)
};

} // namespace tc
