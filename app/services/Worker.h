#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace tc
{

/** A thread that runs one function once, handing it the thread so the body can poll
    threadShouldExit() and wait on the thread's event. The main window's workers and the
    batch's job thread are Workers.

    Destroying a Worker waits for the thread without a limit: owners stop it with a time
    limit first (stopThread), and every body sees a stop request well within that limit,
    since JUCE kills a thread whose limit runs out. */
class Worker final : public juce::Thread
{
public:
    Worker (const juce::String& name, std::function<void (juce::Thread&)> body)
        : juce::Thread (name), function (std::move (body))
    {
    }

    ~Worker() override
    {
        // The thread must have left the function before it goes.
        stopThread (-1);
        function = nullptr;
    }

    void run() override { function (*this); }

    JUCE_DECLARE_NON_COPYABLE (Worker)

private:
    std::function<void (juce::Thread&)> function;
};

} // namespace tc
