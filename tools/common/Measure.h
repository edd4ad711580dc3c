#pragma once

// Timing and peak memory for the benchmarks (Linux /proc).
#include <chrono>
#include <fstream>
#include <string>

namespace tc::bench
{

/** The process's peak resident memory in kB since the last resetPeak(), or -1. */
inline long peakRssKb()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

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
