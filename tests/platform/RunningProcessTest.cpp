/*
 * Checks process ids against live and absent processes.
 */
#include "platform/RunningProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (RunningProcess, TellsLiveProcessesFromGoneOnes)
{
    EXPECT_EQ (tc::platform::currentProcessId(), (int) getpid());
    EXPECT_TRUE (tc::platform::processRunning (tc::platform::currentProcessId()));
    EXPECT_TRUE (tc::platform::processRunning (1)); // init, someone else's process here
    // To kill(), 0 and -1 mean many processes; 0x7ffffff0 exceeds Linux's highest pid.
    for (const int gone : { 0, -1, 0x7ffffff0 })
        EXPECT_FALSE (tc::platform::processRunning (gone)) << gone;
}
