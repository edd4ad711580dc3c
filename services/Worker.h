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
    limit first (stop), and every body sees a stop request well within that limit. A Worker
    is never killed: juce::Thread::stopThread would kill one whose limit runs out, stop and
    the destructor only wait. */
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

    /** Asks the body to end and waits up to timeoutMs for it. True when it has ended (or
        never started); false when it still runs, and the destructor then waits it out. */
    bool stop (int timeoutMs)
    {
        signalThreadShouldExit();
        notify();
        return waitForThreadToExit (timeoutMs);
    }

    void run() override { function (*this); }

    JUCE_DECLARE_NON_COPYABLE (Worker)

private:
    std::function<void (juce::Thread&)> function;
};

} // namespace tc
