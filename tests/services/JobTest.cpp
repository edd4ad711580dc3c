#include "services/Job.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace
{
using tc::test::pumpUntil;
using IntJob = tc::Job<int>;

// The result comes home once, on the message thread, with the progress the work reported
// readable meanwhile; a move-only result travels too.
TEST (Job, DeliversOnceOnTheMessageThread)
{
    std::atomic<bool> reported { false }, release { false };
    std::optional<int> got;
    bool onMessageThread = false;
    int deliveries = 0;
    IntJob job (
        [&] (IntJob::Control& c) {
            c.progress (0.25, "Reading");
            reported = true;
            while (! release && c.keepGoing())
                c.thread.wait (2);
            return 42;
        },
        [&] (int r) {
            got = r;
            ++deliveries;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
    job.start();
    job.start(); // once only
    ASSERT_TRUE (pumpUntil ([&] { return reported.load(); }, 5000));
    EXPECT_DOUBLE_EQ (job.fraction(), 0.25);
    EXPECT_EQ (job.stage(), "Reading");
    release = true;
    ASSERT_TRUE (pumpUntil ([&] { return got.has_value(); }, 5000));
    EXPECT_EQ (*got, 42);
    EXPECT_TRUE (onMessageThread);
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (deliveries, 1);

    std::unique_ptr<std::string> moved;
    tc::Job<std::unique_ptr<std::string>> text ([] (auto&) { return std::make_unique<std::string> ("hi"); },
                                               [&] (std::unique_ptr<std::string> s) { moved = std::move (s); });
    text.start();
    ASSERT_TRUE (pumpUntil ([&] { return moved != nullptr; }, 5000));
    EXPECT_EQ (*moved, "hi");
}

// A job stopped, or gone, before its result is handled delivers nothing; the work sees the
// stop request and ends.
TEST (Job, StoppedOrGoneDeliversNothing)
{
    bool delivered = false;
    std::atomic<bool> sawStop { false };
    {
        IntJob job (
            [&] (IntJob::Control& c) {
                while (c.progress (0.5))
                    c.thread.wait (2);
                sawStop = true;
                return 1;
            },
            [&] (int) { delivered = true; });
        job.start();
        EXPECT_TRUE (job.stop (5000));
        EXPECT_TRUE (sawStop);
    }

    // Finished and posted, but destroyed before the message loop ran: the post finds no one.
    std::atomic<bool> finished { false };
    {
        IntJob job (
            [&] (IntJob::Control&) {
                finished = true;
                return 2;
            },
            [&] (int) { delivered = true; });
        job.start();
        while (! finished)
            juce::Thread::sleep (1);
        juce::Thread::sleep (20);
    }
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (delivered);

    // Asked to stop without a wait: the result that comes anyway is dropped.
    std::atomic<bool> go { false };
    IntJob late (
        [&] (IntJob::Control&) {
            while (! go)
                juce::Thread::sleep (1);
            return 3;
        },
        [&] (int) { delivered = true; });
    late.start();
    late.askToStop();
    go = true;
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (delivered);
}

// The owner may drop the job from inside its own delivery.
TEST (Job, DoneMayDestroyTheJob)
{
    std::unique_ptr<IntJob> job;
    int got = 0;
    job = std::make_unique<IntJob> ([] (IntJob::Control&) { return 7; },
                                    [&] (int r) {
                                        job.reset();
                                        got = r;
                                    });
    job->start();
    ASSERT_TRUE (pumpUntil ([&] { return got != 0; }, 5000));
    EXPECT_EQ (got, 7);
    EXPECT_EQ (job, nullptr);
}

} // namespace
