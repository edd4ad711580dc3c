/*
 * Sets SIGPIPE to ignored, so a write nobody can read returns EPIPE; a refused change comes back
 * with errno's text.
 */
#include "platform/Signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tc::platform
{

juce::Result ignoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset (&action.sa_mask);
    if (sigaction (SIGPIPE, &action, nullptr) != 0)
        return juce::Result::fail ("SIGPIPE: " + juce::String (std::strerror (errno)));
    return juce::Result::ok();
}

} // namespace tc::platform
