#include "batch/SideBySide.h"
#include "batch/TrackMemory.h"

#include "support/AudioFiles.h"
#include "support/Synthetic.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tc::batch;

namespace
{
constexpr juce::int64 plenty = 1LL << 40;

bool waitFor (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return done();
}
} // namespace

// Later tasks overtake the head, yet come back in the order they were added; no more
// run at once than there are workers.
TEST (SideBySide, TasksOvertakeButComeBackInOrder)
{
    constexpr int count = 5;
    juce::WaitableEvent release[count];
    std::atomic<int> begun { 0 }, running { 0 }, most { 0 };
    int results[count] = {};

    SideBySide side ({ 3, plenty });
    for (int i = 0; i < count; ++i)
        side.add (
            [&, i] (const std::function<bool (double)>& progress) {
                ++begun;
                most = std::max (most.load(), ++running);
                progress (0.5);
                release[i].wait (20000);
                results[i] = 10 + i;
                --running;
            },
            1);

    ASSERT_TRUE (waitFor ([&] { return begun == 3; }));
    EXPECT_EQ (side.notBegun(), 2);
    EXPECT_FALSE (side.headDone());

    // The third ends first: the fourth begins, the head still runs.
    release[2].signal();
    ASSERT_TRUE (waitFor ([&] { return begun == 4; }));
    EXPECT_FALSE (side.headDone());
    EXPECT_DOUBLE_EQ (side.headFraction(), 0.5);

    // Released in the order 0, 1, 3, 4: each head comes back once done, the third at once
    // after the second, and no head is ever one that has not ended.
    std::vector<int> taken;
    const auto takeDone = [&] {
        while (side.headDone())
        {
            side.popHead();
            taken.push_back (results[taken.size()]);
        }
    };
    for (const int next : { 0, 1, 3, 4 })
    {
        release[next].signal();
        ASSERT_TRUE (waitFor ([&] { return side.headDone(); })) << next;
        takeDone();
        EXPECT_EQ (taken.back(), 10 + (next == 1 ? 2 : next));
    }
    EXPECT_TRUE (side.empty());
    EXPECT_EQ (taken, (std::vector<int> { 10, 11, 12, 13, 14 }));
    EXPECT_EQ (most.load(), 3);
}

// The tasks at work share the memory budget; one that alone needs more runs by itself.
TEST (SideBySide, TasksAtWorkStayWithinTheBudget)
{
    struct Case
    {
        const char* name;
        int workers;
        juce::int64 budget;
        std::vector<juce::int64> bytes;
        int most; // tasks at once
    };
    const Case cases[] = {
        { "workers bound", 3, plenty, { 10, 10, 10, 10, 10, 10 }, 3 },
        { "memory bound", 4, 100, { 40, 40, 40, 40, 40 }, 2 },
        { "too big runs alone", 4, 100, { 150, 10, 10, 150, 10 }, 2 },
        { "one worker", 1, plenty, { 10, 10, 10 }, 1 },
    };
    for (const auto& c : cases)
    {
        std::mutex m;
        int running = 0, most = 0;
        juce::int64 bytes = 0;
        bool overBudget = false, bigNotAlone = false;
        SideBySide side ({ c.workers, c.budget });
        for (const auto b : c.bytes)
            side.add (
                [&, b] (const std::function<bool (double)>&) {
                    {
                        const std::lock_guard<std::mutex> l (m);
                        ++running;
                        bytes += b;
                        most = std::max (most, running);
                        overBudget = overBudget || (running > 1 && bytes > c.budget);
                        bigNotAlone = bigNotAlone || (b > c.budget && running > 1);
                    }
                    // Long enough for every task allowed beside this one to begin.
                    waitFor ([&] {
                        const std::lock_guard<std::mutex> l (m);
                        return running >= c.most;
                    },
                             300);
                    const std::lock_guard<std::mutex> l (m);
                    --running;
                    bytes -= b;
                },
                b);
        ASSERT_TRUE (waitFor ([&] {
            while (side.headDone())
                side.popHead();
            return side.empty();
        })) << c.name;
        EXPECT_EQ (most, c.most) << c.name;
        EXPECT_FALSE (overBudget) << c.name;
        EXPECT_FALSE (bigNotAlone) << c.name;
    }
}

// STOP: the tasks at work hear it in their progress, the rest never begin.
TEST (SideBySide, StopEndsTheTasksAtWorkAndBeginsNoMore)
{
    std::atomic<int> begun { 0 }, heardStop { 0 };
    SideBySide side ({ 2, plenty });
    for (int i = 0; i < 6; ++i)
        side.add (
            [&] (const std::function<bool (double)>& progress) {
                ++begun;
                while (progress (0.1))
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                ++heardStop;
            },
            1);
    ASSERT_TRUE (waitFor ([&] { return begun == 2; }));
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    side.stop();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - t0, 5000.0);
    EXPECT_EQ (begun.load(), 2);
    EXPECT_EQ (heardStop.load(), 2);
    side.add ([&] (const std::function<bool (double)>&) { ++begun; }, 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (begun.load(), 2);
}

TEST (SideBySide, PaceAndBudget)
{
    // Results come in bursts when several are at work: the window evens them out.
    struct Pace
    {
        std::deque<double> ends;
        int window;
        double seconds;
    };
    const Pace paces[] = {
        { { 0.0 }, 4, 0.0 },                       // nothing finished yet
        { { 0.0, 2.0 }, 4, 2.0 },                  // the first result alone
        { { 0.0, 2.0, 2.0, 2.0, 2.0 }, 4, 0.5 },   // four at once after 2 s
        { { 0.0, 2.0, 2.0, 2.0, 2.0, 4.0 }, 4, 0.5 },
        { { 5.0, 6.0, 7.5 }, 1, 1.5 },             // one worker: each result's own time
    };
    for (const auto& p : paces)
        EXPECT_DOUBLE_EQ (secondsPerResult (p.ends, p.window), p.seconds) << p.ends.size() << " ends";

    constexpr juce::int64 gb = 1024LL * 1024 * 1024;
    EXPECT_EQ (memoryBudget (0), gb);
    EXPECT_EQ (memoryBudget (8 * gb), gb);
    EXPECT_EQ (memoryBudget (24 * gb), 3 * gb);
    EXPECT_EQ (memoryBudget (256 * gb), 4 * gb);
    const auto machine = machineLimits();
    EXPECT_GE (machine.workers, 1);
    EXPECT_GE (machine.budget, gb);
}

// What an analysis will take, before it is read: a WAV's length from its header; other
// kinds by their size, at a low bit rate until one of the kind has finished.
TEST (SideBySide, MemoryGuessedBeforeTheFileIsRead)
{
    tc::test::TempFolder folder;
    const auto wav = folder.file ("ten.wav");
    ASSERT_TRUE (tc::synthetic::writeWav (wav, { std::vector<float> ((size_t) (10 * 22050), 0.1f) }, 22050.0));
    MemoryGuess guess;
    EXPECT_EQ (guess.analysisBytes (wav), analysisBytes (10.0, 22050.0));
    EXPECT_LT (guess.analysisBytes (folder.file ("missing.wav")), analysisBytes (1.0, 22050.0));

    // The mix is kept at no more than 48 kHz; beyond 30 minutes nothing is read at all.
    EXPECT_EQ (analysisBytes (60.0, 192000.0), analysisBytes (60.0, 48000.0));
    EXPECT_GT (analysisBytes (60.0, 48000.0), analysisBytes (60.0, 22050.0));
    EXPECT_LT (analysisBytes (31.0 * 60.0, 44100.0), analysisBytes (1.0, 44100.0));

    // 80 kB of MP3 at 64 kbit/s is 10 s; once one of 320 kB has finished as 10 s of audio,
    // 2.5 s. The fewest bytes per second seen rule: a file packed tighter raises the guess
    // again, a looser one never lowers it.
    const auto mp3 = folder.file ("song.mp3");
    ASSERT_TRUE (mp3.replaceWithData (std::vector<char> (80000).data(), 80000));
    EXPECT_EQ (guess.analysisBytes (mp3), analysisBytes (10.0, 48000.0));
    const auto other = folder.file ("other.mp3");
    ASSERT_TRUE (other.replaceWithData (std::vector<char> (320000).data(), 320000));
    tc::Analysis finished;
    finished.file = other;
    finished.sampleRate = 44100.0;
    struct Step
    {
        double seconds;
        double guessed;
    };
    for (const auto& step : { Step { 10.0, 2.5 }, Step { 40.0, 10.0 }, Step { 10.0, 10.0 } })
    {
        finished.lengthInSamples = (int64_t) (step.seconds * 44100.0);
        guess.learn (finished);
        EXPECT_EQ (guess.analysisBytes (mp3), analysisBytes (step.guessed, 48000.0)) << step.seconds;
    }
}
