/*
 * Checks that ignoring SIGPIPE turns a write to a closed pipe into an ordinary EPIPE error.
 */
#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace
{
TEST (Signals, AWriteToAClosedPipeFailsInsteadOfEndingTheProcess)
{
    ASSERT_TRUE (tc::platform::ignoreBrokenPipes().wasOk());

    struct sigaction current {};
    ASSERT_EQ (sigaction (SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ (current.sa_handler, SIG_IGN);

    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);
    ::close (ends[0]);
    // The read end is already closed, so the pipe has no reader and even one byte fails.
    const char byte = 'x';
    errno = 0;
    EXPECT_EQ (::write (ends[1], &byte, 1), -1); // with SIGPIPE's default the test would end here
    EXPECT_EQ (errno, EPIPE);
    ::close (ends[1]);
}
} // namespace
