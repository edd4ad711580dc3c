#pragma once

#include <functional>

/* Stopping a long analysis step from the thread that runs it. Resampling a long track and
   the trackers take seconds, and the analysis must see a stop request well within the time
   its caller waits; those steps stay functions of their inputs and only look at the check
   between stages and within their long loops. */
namespace tc::detail
{

/** What checkStop throws when the check says stop. It never leaves the thread: tc::analyse
    catches it around the model and the trackers and ends with "Cancelled". */
struct AnalysisStopped
{
};

/** Throws AnalysisStopped when the stop check installed on this thread says stop. Asks the
    check at most every 20 ms, so a loop may call it per step; without a check it does
    nothing. */
void checkStop();

/** Installs a stop check (true: go on) for the calling thread while it lives. */
class StopCheckScope
{
public:
    explicit StopCheckScope (std::function<bool()> keepGoing);
    ~StopCheckScope();

    StopCheckScope (const StopCheckScope&) = delete;
    StopCheckScope& operator= (const StopCheckScope&) = delete;

private:
    std::function<bool()> previous;
};

} // namespace tc::detail
