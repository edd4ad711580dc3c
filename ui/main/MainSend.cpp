// SEND TO ABLETON: the probe before a send, its boxes and questions, the send on a worker
// of its own and Live's answer in the status line; and the probe behind the Live lamp.
// What each answer leads to is decided in livelink/SendDecisions; this file shows it.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "livelink/ScriptInstall.h"
#include "livelink/SendJob.h"

#include <algorithm>

namespace tc
{
namespace
{
constexpr int probeGapMs = 3000;

juce::MessageBoxIconType iconOf (livelink::Box::Icon icon)
{
    switch (icon)
    {
        case livelink::Box::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case livelink::Box::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
        case livelink::Box::Icon::information: break;
    }
    return juce::MessageBoxIconType::InfoIcon;
}

// A box on the screen in the application's look. A question's buttons answer 1 and 0;
// a box without an answer function only informs.
void showOnScreen (const livelink::Box& box, std::function<void (int)> answer)
{
    auto options = juce::MessageBoxOptions().withIconType (iconOf (box.icon)).withTitle (box.title).withMessage (box.message);
    for (const auto& button : box.buttons)
        options = options.withButton (button);
    if (answer)
        juce::AlertWindow::showAsync (options, std::move (answer));
    else
        juce::AlertWindow::showAsync (options, (juce::ModalComponentManager::Callback*) nullptr);
}
} // namespace

livelink::Placement MainComponent::livePlacement() const
{
    auto& store = appSettings();
    return livelink::placementFromCodes (store.getValue ("clipStart", "intro"), store.getValue ("sendTo", "new"));
}

void MainComponent::showLiveBox (const livelink::Box& box, std::function<void (int)> answer)
{
    if (liveBoxShown)
        liveBoxShown (box, std::move (answer));
    else
        showOnScreen (box, std::move (answer));
}

void MainComponent::sendToAbleton()
{
    if (analysis == nullptr)
        return;

    // The window waits for this one probe: at most the connection's 800 ms and hello's 4 s.
    const auto hello = livelink::hello (livePort.load());
    const auto next = livelink::afterHello (hello, livelink::scriptInstalled(), livelink::carriedVersion(), analysis->grid);

    using Step = livelink::AfterHello::Step;
    switch (next.step)
    {
        case Step::status:
            setStatus (next.status, space::colours::alert);
            return;
        case Step::notListening:
            showLiveBox (livelink::notListeningBox(), nullptr);
            return;
        case Step::askInstall:
            // The install runs whatever becomes of the window meanwhile.
            showLiveBox (livelink::installQuestion(), [self = SafePointer<MainComponent> (this)] (int answer) {
                if (answer != 1)
                    return;
                const auto box = livelink::installedBox (livelink::installScript());
                if (self != nullptr)
                    self->showLiveBox (box, nullptr);
                else
                    showOnScreen (box, nullptr);
            });
            return;
        case Step::reinstall:
            showLiveBox (livelink::reinstalledBox (livelink::installScript(), next.running, next.carried), nullptr);
            return;
        case Step::askMeter:
        case Step::send:
            break;
    }

    // The send holds its own copy: a track opened or edited meanwhile changes nothing of it.
    std::shared_ptr<const Analysis> copy = std::make_shared<const Analysis> (*analysis);
    const auto spacing = markerSpacing;
    const auto placement = livePlacement();
    if (next.step == Step::send)
    {
        startSend (std::move (copy), spacing, next.songMeter, 0, placement);
        return;
    }
    askMeter (next.ask, [self = SafePointer<MainComponent> (this), copy, spacing, songMeter = next.songMeter,
                         placement] (int answer) {
        if (self == nullptr)
            return;
        if (const auto setMeter = livelink::setMeterFor (answer, songMeter))
            self->startSend (copy, spacing, songMeter, *setMeter, placement);
    });
}

void MainComponent::askMeter (const livelink::MeterAsk& ask, std::function<void (int)> answer)
{
    if (! answer)
        answer = [] (int) {};
    if (liveBoxShown)
    {
        liveBoxShown ({ livelink::Box::Icon::question, ask.title, ask.message, { ask.button1, ask.button2, ask.button3 } },
                      std::move (answer));
        return;
    }

    std::unique_ptr<juce::AlertWindow> window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        ask.title, ask.message, ask.button1, ask.button2, ask.button3, juce::MessageBoxIconType::QuestionIcon, 3, nullptr));
    if (window == nullptr)
        return;
    // JUCE gives Return only to a lone button; here it presses the first answer.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getCommandID() == 1)
            button->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    window.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (answer)), true);
}

void MainComponent::startSend (std::shared_ptr<const Analysis> sent, MarkerSpacing spacing, int songMeter, int setMeter,
                               livelink::Placement placement)
{
    if (sent == nullptr)
        return;
    setStatus (tr ("Sending to Live..."), space::amber);

    livelink::SendOptions options;
    options.spacing = spacing;
    options.setMeter = setMeter;
    options.placement = placement;
    options.port = livePort.load();

    // Its own worker, so a window that closes stops waiting for Live instead of leaving a
    // thread behind it; what Live already got, it still does.
    auto job = std::make_unique<Worker> (
        "Tactora worker", [self = SafePointer<MainComponent> (this), sent, options, songMeter] (juce::Thread& thread) {
            auto reply = livelink::sendTrack (*sent, options, [&thread] { return thread.threadShouldExit(); });
            juce::MessageManager::callAsync ([self, job = &thread, reply = std::move (reply), songMeter, sent] {
                if (self != nullptr)
                    self->sendFinished (job, reply, songMeter, sent);
            });
        });
    job->startThread (juce::Thread::Priority::normal);
    sendThreads.push_back (std::move (job));
}

void MainComponent::sendFinished (juce::Thread* job, const livelink::Reply& reply, int songMeter,
                                  std::shared_ptr<const Analysis> sent)
{
    const auto o = livelink::answerMessage (reply, songMeter, &sent->grid);
    setStatus (livelink::fittingText (o, [this] (const juce::String& text) { return statusFits (text); }),
               juce::Colour (livelink::statusColour (o.level)));

    // The job posted this as its last step: its thread is ending, if not gone already.
    const auto done = std::find_if (sendThreads.begin(), sendThreads.end(), [job] (const auto& w) { return w.get() == job; });
    if (done != sendThreads.end())
        sendThreads.erase (done);
}

void MainComponent::liveProbe (juce::Thread& thread, SafePointer<MainComponent> self)
{
    const auto stopping = [&thread] { return thread.threadShouldExit(); };
    while (! thread.threadShouldExit())
    {
        const auto hello = livelink::hello (livePort.load(), stopping);
        if (thread.threadShouldExit())
            return;
        // The timer repaints LAUNCH only while a track is open; a change shows at once.
        const int state = livelink::liveStateAfter (hello);
        if (liveState.exchange (state) != state)
            juce::MessageManager::callAsync ([self] {
                if (self != nullptr)
                    self->repaintArea (self->launchArea);
            });
        thread.wait (probeGapMs);
    }
}

} // namespace tc
