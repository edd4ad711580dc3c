/*
 * Raises real SIGTERM and SIGINT in the test process and checks that each becomes one callback on
 * the message thread while the QuitSignals object lives.
 */
#include "platform/QuitSignals.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// volatile sig_atomic_t is the type a signal handler may portably write.
volatile std::sig_atomic_t previousHandlerRan = 0;
extern "C" void previousHandler (int) { previousHandlerRan = 1; }

// Both signals become requests on the message thread instead of ending the process, and
// the earlier handler comes back afterwards.
TEST (QuitSignals, RequestsOnTheMessageThread)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    auto* const old = std::signal (SIGTERM, previousHandler);

    int requests = 0;
    bool onMessageThread = true;
    {
        auto signals = tc::platform::QuitSignals::install ([&] {
            ++requests;
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        ASSERT_NE (signals, nullptr);

        std::raise (SIGTERM);
        EXPECT_TRUE (tc::test::pumpUntil ([&] { return requests == 1; }, 5000));
        std::raise (SIGINT);
        EXPECT_TRUE (tc::test::pumpUntil ([&] { return requests == 2; }, 5000));
        EXPECT_TRUE (onMessageThread);
    }

    // The object is gone, so this reaches previousHandler. raise returns only after the handler
    // has run, so no waiting is needed.
    std::raise (SIGTERM);
    EXPECT_EQ (previousHandlerRan, 1);
    EXPECT_EQ (requests, 2);
    std::signal (SIGTERM, old);
}

} // namespace
