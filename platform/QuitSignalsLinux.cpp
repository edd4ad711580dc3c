/*
 * Turns SIGTERM and SIGINT into an ordinary call on the message loop. The handler writes one byte
 * to a pipe, the loop sees the other end become readable, and drain() empties it and calls the
 * request. The handler knows the pipe only through pipeWriteEnd, so that is set before the
 * handlers go in and reset after the previous ones are back.
 */
#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tc::platform
{
namespace
{
// The handler may only do what is safe inside a signal: one write to a pipe whose other end
// the message loop watches.
volatile std::sig_atomic_t pipeWriteEnd = -1;

extern "C" void onSignal (int)
{
    // write() can change errno, and the code the signal interrupted may be about to read it.
    const int saved = errno;
    const char byte = 1;
    if (pipeWriteEnd >= 0)
        [[maybe_unused]] const auto written = ::write (pipeWriteEnd, &byte, 1);
    errno = saved;
}

class LinuxQuitSignals final : public QuitSignals
{
public:
    LinuxQuitSignals (int readEnd, int writeEnd, std::function<void()> request)
        : readFd (readEnd), writeFd (writeEnd), onRequest (std::move (request))
    {
        pipeWriteEnd = writeFd;
        juce::LinuxEventLoop::registerFdCallback (readFd, [this] (int fd) { drain (fd); });

        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction (SIGTERM, &action, &previousTerm);
        ::sigaction (SIGINT, &action, &previousInt);
    }

    ~LinuxQuitSignals() override
    {
        ::sigaction (SIGTERM, &previousTerm, nullptr);
        ::sigaction (SIGINT, &previousInt, nullptr);
        juce::LinuxEventLoop::unregisterFdCallback (readFd);
        pipeWriteEnd = -1;
        ::close (readFd);
        ::close (writeFd);
    }

private:
    void drain (int fd)
    {
        char buffer[64];
        bool any = false;
        // The pipe doesn't block, so this ends once it is empty; several signals that arrive
        // before one wake-up make a single request.
        while (::read (fd, buffer, sizeof (buffer)) > 0)
            any = true;
        if (any && onRequest)
            onRequest();
    }

    int readFd, writeFd;
    std::function<void()> onRequest;
    struct sigaction previousTerm {}, previousInt {};
};
} // namespace

std::unique_ptr<QuitSignals> QuitSignals::install (std::function<void()> onQuitRequest)
{
    int fds[2];
    // Nothing has been installed yet, so a failure here leaves both signals as they were.
    if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return nullptr;
    return std::make_unique<LinuxQuitSignals> (fds[0], fds[1], std::move (onQuitRequest));
}

} // namespace tc::platform
