#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tc
{
class Worker;
}

namespace tc::batch
{

/** How many tracks a batch job works on at once. */
struct Limits
{
    int workers = 1;            // threads side by side
    juce::int64 budget = 0;     // the bytes the tracks at work may take together, by their estimates
};

/** The memory a batch job lets its tracks take at once: an eighth of the machine's, within
    1 to 4 GB. Pure. */
juce::int64 memoryBudget (juce::int64 machineBytes) noexcept;

/** As many workers as the cores this process may use (its affinity mask, so a process
    pinned to one core works on one track), within memoryBudget of this machine. */
Limits machineLimits();

/** The seconds one result took, seen from the results' pace: the time since the result
    `window` places before this one (or since the start, `ends` front), divided by the
    results between. With several at work, results come in bursts; this gives the time each
    really costs the batch. `ends` holds the start and then every result's time, oldest
    first. Pure. */
double secondsPerResult (const std::deque<double>& ends, int window) noexcept;

/** Tasks run side by side on up to Limits::workers threads ("Tactora batch"). They begin
    in the order they were added, each once the estimated bytes of those at work leave room
    for it within the budget (one that alone needs more runs by itself), and the owner
    takes them back in that same order: the head is the oldest task not yet taken back. So
    results land in order however the tasks overtake each other.

    Threads: one owner (the batch's job thread) calls every member; the tasks run on the
    workers. A task hands its result over through whatever it captured: once headDone()
    has answered true, the owner may read it. */
class SideBySide
{
public:
    /** A task's work. `progress` takes the fraction done and answers false once the tasks
        are to stop; the task then ends as soon as it can. */
    using Task = std::function<void (const std::function<bool (double)>& progress)>;

    explicit SideBySide (Limits limits);

    /** stop(). */
    ~SideBySide();

    /** Queues a task that is estimated to take `bytes` at its peak. */
    void add (Task task, juce::int64 bytes);

    /** Tasks added that no worker has begun. */
    int notBegun() const;

    /** Every task added has been taken back. */
    bool empty() const;

    /** The head has ended. */
    bool headDone() const;

    /** The head's last fraction done; 0 when there is no head. */
    double headFraction() const;

    /** Takes the head back; it must be done. */
    void popHead();

    /** The seconds one task costs the run, from the pace at which the last ones ended
        (secondsPerResult over as many as there are workers); 0 before any has ended. */
    double secondsPerTask() const;

    /** Waits until a task begins or ends, or timeoutMs pass. */
    void waitForChange (int timeoutMs);

    /** From now on every task's progress answers false and no task begins; waits until
        every worker has ended. */
    void stop();

    JUCE_DECLARE_NON_COPYABLE (SideBySide)

private:
    struct Slot;

    const Limits limits;
    mutable std::mutex mutex;
    std::condition_variable workersWake, ownerWakes;
    std::deque<std::unique_ptr<Slot>> slots; // from the head on, in the order added
    size_t firstNotBegun = 0;                // slots before it have begun
    int running = 0, idle = 0;
    juce::int64 runningBytes = 0;
    std::atomic<bool> stopping { false }; // set under the mutex; tasks read it without
    unsigned changes = 0, changesSeen = 0;
    std::deque<double> ends; // when the run began, then when each of the last tasks ended
    std::vector<std::unique_ptr<Worker>> threads;

    void work();
    bool mayBegin() const;
};

} // namespace tc::batch
