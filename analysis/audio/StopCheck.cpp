/*
 * Keeps one stop check per thread and turns its refusal into an exception. Scopes nest: each saves
 * the check it replaces and puts it back when destroyed.
 */
#include "analysis/audio/StopCheck.h"

#include <chrono>

namespace tc::detail
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto checkEvery = std::chrono::milliseconds (20);

thread_local std::function<bool()> current;
thread_local Clock::time_point lastAsked {};
} // namespace

void checkStop()
{
    if (! current)
        return;
    const auto now = Clock::now();
    if (now - lastAsked < checkEvery)
        return;
    lastAsked = now;
    if (! current())
        throw AnalysisStopped {};
}

StopCheckScope::StopCheckScope (std::function<bool()> keepGoing) : previous (std::move (current))
{
    current = std::move (keepGoing);
    // Forgets when the replaced check was asked, so the new one needn't wait out those 20 ms.
    lastAsked = {};
}

StopCheckScope::~StopCheckScope()
{
    current = std::move (previous);
}

} // namespace tc::detail
