#include "services/Worker.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// A body that polls its stop request ends inside the wait; one that outlasts the wait is
// waited for, never killed: its last statement still runs.
TEST (Worker, StopsWithoutKilling)
{
    std::atomic<bool> finished { false };
    {
        tc::Worker worker ("test", [&] (juce::Thread& self) {
            while (! self.threadShouldExit())
                self.wait (5);
            finished = true;
        });
        worker.startThread();
        EXPECT_TRUE (worker.stop (5000));
        EXPECT_TRUE (finished);
    }

    std::atomic<bool> lateBodyDone { false };
    {
        tc::Worker slow ("slow", [&] (juce::Thread&) {
            juce::Thread::sleep (300);
            lateBodyDone = true;
        });
        slow.startThread();
        EXPECT_FALSE (slow.stop (10));
    } // the destructor waits for the body
    EXPECT_TRUE (lateBodyDone);
    tc::Worker neverStarted ("idle", [] (juce::Thread&) {});
    EXPECT_TRUE (neverStarted.stop (0));
}

} // namespace
