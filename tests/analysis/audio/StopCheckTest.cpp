#include "analysis/audio/StopCheck.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using tc::detail::checkStop;
using tc::detail::StopCheckScope;
using tc::detail::AnalysisStopped;

// A check belongs to its thread and its scope; it is asked at most every 20 ms.
TEST (StopCheck, ScopedPerThreadAndRateLimited)
{
    EXPECT_NO_THROW (checkStop()); // no check installed

    int asked = 0;
    bool keepGoing = true;
    {
        const StopCheckScope scope ([&] {
            ++asked;
            return keepGoing;
        });
        EXPECT_NO_THROW (checkStop());
        EXPECT_EQ (asked, 1);
        for (int i = 0; i < 1000; ++i)
            checkStop();
        EXPECT_LE (asked, 2); // a tight loop asks again only after 20 ms

        keepGoing = false;
        std::thread other ([] { EXPECT_NO_THROW (checkStop()); }); // another thread has none
        other.join();
        std::this_thread::sleep_for (std::chrono::milliseconds (25));
        EXPECT_THROW (checkStop(), AnalysisStopped);

        {
            const StopCheckScope inner ([] { return true; });
            EXPECT_NO_THROW (checkStop());
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (25));
        EXPECT_THROW (checkStop(), AnalysisStopped); // the outer check is back
    }
    EXPECT_NO_THROW (checkStop());
}

} // namespace
