#pragma once

namespace tc::platform
{

/** How many processors this process may run on: its affinity mask's count (taskset, a
    container's cpuset), at least 1. The machine's core count says nothing about a process
    pinned to one of them. Any thread. */
int usableCores() noexcept;

} // namespace tc::platform
