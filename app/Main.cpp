// Entry point. Until the main window lands this opens a plain window of the application.
#include "platform/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class TactoraApplication : public juce::JUCEApplication
{
public:
    // Runs before JUCE opens its display connection or any socket of ours: a write to a
    // closed peer must fail, not end the process.
    TactoraApplication() { tc::platform::ignoreBrokenPipes(); }

    const juce::String getApplicationName() override { return "Tactora"; }
    const juce::String getApplicationVersion() override { return TACTORA_VERSION; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<Window>();
    }

    void shutdown() override { window.reset(); }

    void systemRequestedQuit() override { quit(); }

private:
    class Window : public juce::DocumentWindow
    {
    public:
        Window() : juce::DocumentWindow ("Tactora", juce::Colour (0xff111316), juce::DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            setResizable (true, true);
            setResizeLimits (980, 640, 2600, 1600);
            centreWithSize (1180, 780);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
    };

    std::unique_ptr<Window> window;
};
} // namespace

START_JUCE_APPLICATION (TactoraApplication)
