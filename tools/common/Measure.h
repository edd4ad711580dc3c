#pragma once

// Timing and peak memory for the benchmarks (Linux /proc).
#include <chrono>
#include <fstream>
#include <string>

namespace tc::bench
{

/** A figure of /proc/self/status in kB ("VmHWM:", "VmRSS:"), or -1. */
inline long statusKb (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (field.size()));
    return -1;
}

/** The process's peak resident memory in kB since the last resetPeak(), or -1. */
inline long peakRssKb() { return statusKb ("VmHWM:"); }

/** The process's resident memory now, in kB, or -1. */
inline long currentRssKb() { return statusKb ("VmRSS:"); }

/** Starts a new peak from the current resident memory. */
inline void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

/** Wall-clock seconds that f takes. */
template <typename F>
double seconds (F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
}

} // namespace tc::bench
