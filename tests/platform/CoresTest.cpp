#include "analysis/model/BeatModel.h"
#include "platform/Cores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>

namespace
{
// Pins the calling thread to the first `count` processors it may use, for the scope.
class Pinned
{
public:
    explicit Pinned (int count)
    {
        sched_getaffinity (0, sizeof before, &before);
        cpu_set_t some;
        CPU_ZERO (&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET (cpu, &before))
            {
                CPU_SET (cpu, &some);
                ++taken;
            }
        sched_setaffinity (0, sizeof some, &some);
    }
    ~Pinned() { sched_setaffinity (0, sizeof before, &before); }

private:
    cpu_set_t before;
};

// taskset -c 0 and a container's cpuset shrink the mask, not the machine: the model's
// pool must follow the mask or its threads queue on the few cores there are.
TEST (Cores, FollowTheAffinityMaskAndSizeTheModelsPool)
{
    const int all = tc::platform::usableCores();
    ASSERT_GE (all, 1);
    for (const int count : { 1, 2 })
    {
        if (count > all)
            continue;
        SCOPED_TRACE (count);
        const Pinned pinned (count);
        EXPECT_EQ (tc::platform::usableCores(), count);
        EXPECT_EQ (tc::detail::intraOpThreads(),
                   std::min (count, std::max (1, juce::SystemStats::getNumPhysicalCpus())));
    }
    EXPECT_EQ (tc::platform::usableCores(), all);
    EXPECT_LE (tc::detail::intraOpThreads(), 8);
}
} // namespace
