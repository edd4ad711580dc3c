/*
 * Runs queued tasks on a few worker threads and hands them back in the order they were added. The
 * owner's add() appends a slot and may start a thread; work() begins the next slot when mayBegin()
 * finds room, runs its task without the mutex and marks it done. The owner sleeps in
 * waitForChange(), checks headDone() and calls popHead(). One mutex guards the queue, the counters
 * and the end times; only a slot's fraction and the stop flag are also used without it.
 */
#include "batch/SideBySide.h"

#include "platform/Cores.h"
#include "services/Worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tc::batch
{

// 16 GB gives 2 GB; 4 GB would give half a gigabyte and is raised to 1 GB; 64 GB would give 8 and
// is cut to 4.
juce::int64 memoryBudget (juce::int64 machineBytes) noexcept
{
    constexpr juce::int64 gb = 1024LL * 1024 * 1024;
    return std::clamp (machineBytes / 8, gb, 4 * gb);
}

Limits machineLimits()
{
    Limits l;
    l.workers = platform::usableCores();
    l.budget = memoryBudget ((juce::int64) juce::SystemStats::getMemorySizeInMegabytes() * 1024 * 1024);
    return l;
}

double secondsPerResult (const std::deque<double>& ends, int window) noexcept
{
    const int results = (int) ends.size() - 1;
    if (results < 1)
        return 0.0;
    // With ends 0, 10, 11, 20, 21 and a window of 2, this is (21 - 11) / 2 = 5 s. A window longer
    // than the results so far reaches back to the start.
    const int w = std::clamp (window, 1, results);
    return (ends.back() - ends[ends.size() - 1 - (size_t) w]) / w;
}

struct SideBySide::Slot
{
    Task task;
    juce::int64 bytes = 0;
    std::atomic<double> fraction { 0.0 };
    bool done = false;
};

namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }
} // namespace

SideBySide::SideBySide (Limits l) : limits { std::max (1, l.workers), l.budget }, ends { now() } {}

SideBySide::~SideBySide() { stop(); }

void SideBySide::add (Task task, juce::int64 bytes)
{
    const std::lock_guard<std::mutex> l (mutex);
    if (stopping)
        return;
    auto slot = std::make_unique<Slot>();
    slot->task = std::move (task);
    slot->bytes = std::max<juce::int64> (0, bytes);
    slots.push_back (std::move (slot));
    ++changes;
    // A new thread only when every one there is busy: a batch of one track needs one.
    if ((int) threads.size() < limits.workers && idle == 0)
    {
        threads.push_back (std::make_unique<Worker> ("Tactora batch", [this] (juce::Thread&) { work(); }));
        threads.back()->startThread();
    }
    workersWake.notify_one();
}

bool SideBySide::mayBegin() const
{
    // With nothing running the next task begins whatever its estimate; otherwise one above the
    // whole budget would block the queue for good.
    if (firstNotBegun >= slots.size())
        return false;
    // In the order added: a big track waits for room rather than letting small ones overtake
    // it for ever.
    return running == 0 || runningBytes + slots[firstNotBegun]->bytes <= limits.budget;
}

void SideBySide::work()
{
    std::unique_lock<std::mutex> l (mutex);
    for (;;)
    {
        ++idle;
        workersWake.wait (l, [this] { return stopping || mayBegin(); });
        --idle;
        if (stopping)
            return;

        // The raw pointer stays valid without the mutex: the deque holds pointers to the slots,
        // and popHead() refuses a slot that isn't done.
        auto* slot = slots[firstNotBegun++].get();
        ++running;
        runningBytes += slot->bytes;
        ++changes;
        // Beginning a task lowers notBegun(), so the owner wakes to queue more.
        ownerWakes.notify_all();
        // Another task may fit beside this one.
        workersWake.notify_one();

        auto task = std::move (slot->task);
        l.unlock();
        task ([this, slot] (double f) {
            slot->fraction.store (f);
            return ! stopping.load();
        });
        // What the task captured goes before the owner may take it back.
        task = nullptr;
        l.lock();

        // Set under the mutex, so an owner that sees it there also sees everything the task wrote
        // before.
        slot->done = true;
        --running;
        runningBytes -= slot->bytes;
        ends.push_back (now());
        // Keeps one time more than there are workers, just what secondsPerTask()'s window needs.
        if ((int) ends.size() > limits.workers + 1)
            ends.pop_front();
        ++changes;
        ownerWakes.notify_all();
        workersWake.notify_all();
    }
}

int SideBySide::notBegun() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return (int) (slots.size() - firstNotBegun);
}

bool SideBySide::empty() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return slots.empty();
}

bool SideBySide::headDone() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return ! slots.empty() && slots.front()->done;
}

double SideBySide::headFraction() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return slots.empty() ? 0.0 : slots.front()->fraction.load();
}

void SideBySide::popHead()
{
    const std::lock_guard<std::mutex> l (mutex);
    if (slots.empty() || ! slots.front()->done)
        return;
    slots.pop_front();
    // The slot taken out had begun, so the index moves down with the others.
    --firstNotBegun;
}

double SideBySide::secondsPerTask() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return secondsPerResult (ends, limits.workers);
}

void SideBySide::waitForChange (int timeoutMs)
{
    std::unique_lock<std::mutex> l (mutex);
    // Comparing counters instead of just sleeping means a change made between two calls ends the
    // next wait at once.
    ownerWakes.wait_for (l, std::chrono::milliseconds (timeoutMs), [this] { return changes != changesSeen; });
    changesSeen = changes;
}

void SideBySide::stop()
{
    {
        const std::lock_guard<std::mutex> l (mutex);
        // Set under the mutex so that a worker between its check and its sleep can't miss the wake
        // below and sleep on.
        stopping = true;
    }
    workersWake.notify_all();
    // Every task hears the stop in its progress within its own short wait.
    for (auto& t : threads)
        t->waitForThreadToExit (-1);
    // With no threads left, a second stop(), such as the destructor's after an explicit one, has
    // nothing to wait for.
    threads.clear();
}

} // namespace tc::batch
