#pragma once

#include <functional>
#include <memory>

namespace tc::platform
{

/** Turns the system's requests to end the program (SIGTERM, and SIGINT from a terminal's
    Ctrl+C) into a call on the message thread, where the application asks its own quit
    question instead of ending at once. While the object lives the signals no longer end
    the process; destroying it restores what was there before. Create and destroy on the
    message thread, once the message manager exists. */
class QuitSignals
{
public:
    virtual ~QuitSignals() = default;

    /** Starts listening; nullptr when the system refuses (the signals then keep their
        previous effect). */
    static std::unique_ptr<QuitSignals> install (std::function<void()> onQuitRequest);
};

} // namespace tc::platform
