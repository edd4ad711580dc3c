#pragma once

#include <fstream>
#include <string>

// Peak resident memory for the benchmarks, Linux only: read from and reset through /proc.
namespace tc::bench
{

/** The peak resident set size since the start or the last resetPeak, in kB; -1 unknown. */
inline long peakKb()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

/** Starts a new peak from the memory in use now. */
inline void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

} // namespace tc::bench
