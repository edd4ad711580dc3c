#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tc
{

/** A thread that runs one function once, handing it the thread itself so the body can
    poll threadShouldExit() and wait on the thread's event. The windows' analysis, export
    and probe threads and the batch's job thread are Workers.

    A Worker is never killed: stop() asks and waits for a while, and the destructor asks and
    then waits for as long as the body takes. Bodies therefore look at threadShouldExit()
    well within their owner's wait. Create, stop and delete on one thread (the owner's). */
class Worker : public juce::Thread
{
public:
    /** An empty body makes a thread that ends at once. */
    Worker (const juce::String& name, std::function<void (juce::Thread&)> body);

    /** Asks the body to end and waits until it has; only then is the body destroyed. */
    ~Worker() override;

    /** Asks the body to end and waits up to timeoutMs for it. True when it has ended (or
        never started); false when it still runs, which the destructor then waits out. */
    bool stop (int timeoutMs);

private:
    void run() override;

    std::function<void (juce::Thread&)> body;

    JUCE_DECLARE_NON_COPYABLE (Worker)
};

} // namespace tc
