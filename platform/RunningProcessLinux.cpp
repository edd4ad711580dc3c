#include "platform/RunningProcess.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tc::platform
{

int currentProcessId() noexcept
{
    return (int) getpid();
}

bool processRunning (int pid) noexcept
{
    if (pid <= 0)
        return false;
    // Signal 0 only asks; EPERM means it exists but belongs to someone else.
    return kill ((pid_t) pid, 0) == 0 || errno == EPERM;
}

} // namespace tc::platform
