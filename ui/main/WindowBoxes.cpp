/*
 * Sends each box or question either to `shown` or to a JUCE alert. The alerts are asynchronous:
 * the call returns at once and the answer arrives later, so whatever an answer function captures
 * must still be valid then. showOnScreen uses no member, so it needs no living WindowBoxes.
 */
#include "ui/main/WindowBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc
{
namespace
{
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
} // namespace

void WindowBoxes::showOnScreen (const livelink::Box& box, std::function<void (int)> answer)
{
    auto options = juce::MessageBoxOptions().withIconType (iconOf (box.icon)).withTitle (box.title).withMessage (box.message);
    // withButton returns a changed copy, so the result has to be assigned back; the order of the
    // buttons is kept.
    for (const auto& button : box.buttons)
        options = options.withButton (button);
    if (answer)
        juce::AlertWindow::showAsync (options, std::move (answer));
    else
        juce::AlertWindow::showAsync (options, (juce::ModalComponentManager::Callback*) nullptr);
}

void WindowBoxes::show (const livelink::Box& box, std::function<void (int)> answer)
{
    if (shown)
        shown (box, std::move (answer));
    else
        showOnScreen (box, std::move (answer));
}

void WindowBoxes::askMeter (const livelink::MeterAsk& ask, std::function<void (int)> answer)
{
    // Both paths below can then hand on a function that may be called.
    if (! answer)
        answer = [] (int) {};
    if (shown)
    {
        shown ({ livelink::Box::Icon::question, ask.title, ask.message, { ask.button1, ask.button2, ask.button3 } },
               std::move (answer));
        return;
    }

    // With three buttons JUCE gives them the results 1, 2 and 0, stored as command IDs, which is
    // how the loop below finds the first one.
    std::unique_ptr<juce::AlertWindow> window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        ask.title, ask.message, ask.button1, ask.button2, ask.button3, juce::MessageBoxIconType::QuestionIcon, 3, nullptr));
    if (window == nullptr)
        return;
    // JUCE gives Return only to a lone button; here it presses the first answer.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getCommandID() == 1)
            button->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    // The last argument makes JUCE delete the window when it is dismissed, so the unique_ptr must
    // let go of it here or it would be deleted twice.
    window.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (answer)), true);
}

} // namespace tc
