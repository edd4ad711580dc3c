#include "app/services/Worker.h"

namespace tc
{

Worker::Worker (const juce::String& name, std::function<void (juce::Thread&)> function)
    : juce::Thread (name), body (std::move (function))
{
}

Worker::~Worker()
{
    // The body may still be running: it must end before the function it runs is destroyed.
    // juce::Thread::stopThread would kill it after a time-out; waiting has no such end.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

bool Worker::stop (int timeoutMs)
{
    signalThreadShouldExit();
    notify();
    return waitForThreadToExit (timeoutMs);
}

void Worker::run()
{
    if (body)
        body (*this);
}

} // namespace tc
