#pragma once

#include "services/Worker.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace tc
{

/** One piece of long work on a worker thread of its own ("Tactora worker"), handing its
    result home: the one way the main window's workers (analysis, save, export, send, the
    Live probe) report back.

    `work` runs on the worker with a Control: it reports its progress there (a fraction in
    an atomic, and a stage name) and asks whether to go on. Its result reaches `done` once,
    on the message thread, while the Job still exists: a Job destroyed or stopped before
    then delivers nothing. `done` may destroy the Job.

    Threads: construct, start, stop and destroy on the message thread; fraction() and
    stage() from any thread. Destroying a running Job asks it to stop and waits for it (it
    is never killed), so `work` must look at keepGoing() often. Not copyable. */
template <typename Result>
class Job
{
public:
    class Control
    {
    public:
        /** Stores the progress; false once a stop is asked. */
        bool progress (double fraction)
        {
            job.progressFraction = fraction;
            return keepGoing();
        }

        /** Stores the progress and the stage name (an untranslated key); false once a stop
            is asked. */
        bool progress (double fraction, const juce::String& stage)
        {
            {
                const juce::SpinLock::ScopedLockType lock (job.stageLock);
                job.stageName = stage;
            }
            return progress (fraction);
        }

        bool keepGoing() const { return ! thread.threadShouldExit(); }

        /** The worker itself, for waits that a stop request cuts short. */
        juce::Thread& thread;

    private:
        friend class Job;
        Control (Job& j, juce::Thread& t) : thread (t), job (j) {}
        Job& job;
    };

    using Work = std::function<Result (Control&)>;
    using Done = std::function<void (Result)>;

    /** `firstStage` is the stage name until the work reports one. */
    Job (Work w, Done d, juce::String firstStage = {})
        : work (std::move (w)), home (std::make_shared<Home> (std::move (d))), stageName (std::move (firstStage))
    {
    }

    ~Job()
    {
        home.reset(); // a result already posted finds nobody home
        if (worker != nullptr)
            worker->stop (10000);
        worker.reset(); // waits on, should the work still run: it uses this Job's members
    }

    /** Starts the work; once only. */
    void start()
    {
        if (worker != nullptr)
            return;
        worker = std::make_unique<Worker> ("Tactora worker", [this, weak = std::weak_ptr<Home> (home)] (juce::Thread& t) {
            Control control (*this, t);
            auto result = std::make_shared<Result> (work (control));
            if (t.threadShouldExit())
                return;
            juce::MessageManager::callAsync ([weak, result] {
                if (auto h = weak.lock())
                    h->deliver (std::move (*result));
            });
        });
        worker->startThread (juce::Thread::Priority::normal);
    }

    /** Asks the work to end and waits up to timeoutMs; true when it has ended. A stopped
        job delivers nothing. */
    bool stop (int timeoutMs)
    {
        if (worker == nullptr)
            return true;
        home->stopped = true;
        return worker->stop (timeoutMs);
    }

    /** Asks the work to end without waiting. */
    void askToStop()
    {
        home->stopped = true;
        if (worker != nullptr)
            worker->signalThreadShouldExit();
    }

    double fraction() const noexcept { return progressFraction.load(); }

    juce::String stage() const
    {
        const juce::SpinLock::ScopedLockType lock (stageLock);
        return stageName;
    }

    JUCE_DECLARE_NON_COPYABLE (Job)

private:
    // What a posted result goes to; it outlives the Job only while a delivery runs.
    struct Home
    {
        explicit Home (Done d) : done (std::move (d)) {}

        void deliver (Result result)
        {
            if (stopped || ! done)
                return;
            auto call = std::move (done); // `done` may destroy the Job, and with it this
            done = nullptr;
            call (std::move (result));
        }

        Done done;
        bool stopped = false; // message thread only
    };

    Work work;
    std::shared_ptr<Home> home;
    std::unique_ptr<Worker> worker;
    std::atomic<double> progressFraction { 0.0 };
    juce::SpinLock stageLock;
    juce::String stageName;
};

} // namespace tc
