// The application object and its one main window.
#include "app/frame/CommandLine.h"
#include "app/frame/QuitKey.h"
#include "app/frame/WindowSize.h"
#include "platform/InstanceChannel.h"
#include "platform/QuitSignals.h"
#include "platform/Signals.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/main/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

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
        if (tc::asksForHelp (arguments))
        {
            tc::setCurrentLanguage (tc::settings::language());
            std::fputs (tc::helpText().toRawUTF8(), stdout);
            std::fflush (stdout);
            setApplicationReturnValue (0);
            quit();
            return;
        }
        // Made absolute here: a running window that takes them over has a folder of its own.
        const auto paths = tc::launchPaths (arguments, juce::File::getCurrentWorkingDirectory());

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
            if (tc::platform::InstanceChannel::sendToRunning (paths.all()).wasOk())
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
        open (paths);
    }

    void shutdown() override
    {
        channel.reset();
        quitSignals.reset();
        window.reset();
    }

    void anotherInstanceStarted (const juce::String& commandLine) override
    {
        open (tc::launchPaths ({ commandLine }, juce::File::getCurrentWorkingDirectory()));
    }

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

    /** Another launch's paths (made absolute there) open here, and this window comes forward. */
    void secondLaunch (const juce::StringArray& handedOver)
    {
        if (window == nullptr)
            return;
        window->setMinimised (false);
        window->toFront (true);
        open (tc::launchPaths (handedOver, juce::File::getCurrentWorkingDirectory()));
    }

    tc::MainComponent* mainComponent() const
    {
        return window != nullptr ? dynamic_cast<tc::MainComponent*> (window->getContentComponent()) : nullptr;
    }

    /** The paths go where a drop of them goes; one that names nothing is said in red after
        them, so it shows until the window has more to say. */
    void open (const tc::LaunchPaths& paths)
    {
        auto* main = mainComponent();
        if (main == nullptr)
            return;
        main->openPaths (paths.existing);
        if (const int n = paths.missing.size(); n > 0)
            main->setStatus (n == 1 ? tc::tr ("There is no file or folder at %1.", paths.missing[0])
                                    : tc::tr ("There is no file or folder at %1 (nor at %2 more).", paths.missing[0],
                                          juce::String (n - 1)),
                             tc::space::colours::alert);
    }

    std::unique_ptr<tc::platform::InstanceChannel> channel;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<tc::platform::QuitSignals> quitSignals;
};
} // namespace

START_JUCE_APPLICATION (TactoraApplication)
