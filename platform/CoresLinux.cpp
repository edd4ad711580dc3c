/*
 * Counts the processors in this process's affinity mask, or those online when the mask can't be
 * read.
 */
#include "platform/Cores.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace tc::platform
{

int usableCores() noexcept
{
    cpu_set_t mask;
    CPU_ZERO (&mask);
    if (sched_getaffinity (0, sizeof mask, &mask) == 0)
        return std::max (1, CPU_COUNT (&mask));
    return (int) std::max (1L, sysconf (_SC_NPROCESSORS_ONLN));
}

} // namespace tc::platform
