// The application object and its one main window.
#include "app/frame/CommandLine.h"
#include "app/frame/QuitKey.h"
#include "app/frame/WindowSize.h"
#include "platform/InstanceChannel.h"
#include "platform/QuitSignals.h"
#include "platform/Signals.h"
#include "ui/main/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class TactoraApplication : public juce::JUCEApplication
{
public:
    // Runs before any socket of ours: a write to a closed peer must fail, not end the process.
    TactoraApplication() { tc::platform::ignoreBrokenPipes(); }

    const juce::String getApplicationName() override { return "Tactora"; }
    const juce::String getApplicationVersion() override { return TACTORA_VERSION; }

    // JUCE's own single-instance lock on Linux quits a second copy without handing over its
    // arguments; the application keeps one instance itself.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();

        // The first launch listens; a later one hands its arguments over and ends. Without
        // the channel (a folder that isn't private, say) this copy simply runs on its own.
        channel = std::make_unique<tc::platform::InstanceChannel>();
        const auto listening = channel->listen ([] (const juce::StringArray& handedOver) {
            return juce::MessageManager::callAsync ([handedOver] {
                if (auto* app = dynamic_cast<TactoraApplication*> (juce::JUCEApplicationBase::getInstance()))
                    app->secondLaunch (handedOver);
            });
        });
        if (listening.failed())
        {
            if (tc::platform::InstanceChannel::sendToRunning (arguments).wasOk())
            {
                channel.reset();
                setApplicationReturnValue (0);
                quit();
                return;
            }
            juce::Logger::writeToLog ("Tactora runs without the single-instance channel: " + listening.getErrorMessage());
        }

        window = std::make_unique<MainWindow>();
        quitSignals = tc::platform::QuitSignals::install ([this] { systemRequestedQuit(); });
        openFile (tc::fileToOpen (arguments));
    }

    void shutdown() override
    {
        channel.reset();
        quitSignals.reset();
        window.reset();
    }

    void anotherInstanceStarted (const juce::String& commandLine) override { openFile (tc::fileFromText (commandLine)); }

    void systemRequestedQuit() override
    {
        if (auto* main = mainComponent())
            main->quitAsking ([] { juce::JUCEApplicationBase::quit(); });
        else
            quit();
    }

private:
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow()
            : juce::DocumentWindow ("Tactora", juce::Colour (0xff111316), juce::DocumentWindow::allButtons, true)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new tc::MainComponent(), true);
            setResizable (true, true);
            setResizeLimits (980, 640, 2600, 1600);
            if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                setBounds (tc::mainWindowBounds (display->userArea.toDouble()));
            setVisible (true);
            getContentComponent()->grabKeyboardFocus();
        }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (! tc::isQuitKey (key))
                return false;
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
            return true;
        }
    };

    /** Another launch's arguments: its file opens here, and this window comes forward. */
    void secondLaunch (const juce::StringArray& arguments)
    {
        if (window == nullptr)
            return;
        openFile (tc::fileToOpen (arguments));
        window->setMinimised (false);
        window->toFront (true);
    }

    tc::MainComponent* mainComponent() const
    {
        return window != nullptr ? dynamic_cast<tc::MainComponent*> (window->getContentComponent()) : nullptr;
    }

    void openFile (const std::optional<juce::File>& file)
    {
        if (auto* main = mainComponent(); main != nullptr && file.has_value())
            main->openFile (*file);
    }

    std::unique_ptr<tc::platform::InstanceChannel> channel;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<tc::platform::QuitSignals> quitSignals;
};
} // namespace

START_JUCE_APPLICATION (TactoraApplication)
