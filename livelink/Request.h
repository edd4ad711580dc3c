#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tc::livelink
{

/** The port the control-surface script listens on, on 127.0.0.1. */
constexpr int scriptPort = 9927;

/** The result of one request to the script. */
struct Reply
{
    bool reached = false;  // the TCP connection was made, whatever happened after
    juce::var data;        // the reply line as JSON; void when none arrived or it wasn't JSON
    juce::String error;    // translated, shown as it is; empty exactly on success
};

/** Polled between waiting rounds (at most 200 ms apart); true ends the request at once
    with "Live didn't answer". An empty function never stops. */
using ShouldStop = std::function<bool()>;

/** Sends `message` (a JSON object, `cmd` first) as one line to the script on
    127.0.0.1:`port` and waits up to `timeoutMs` after writing it for one line back.
    Connecting takes at most 800 ms. One connection per call, no retry; blocks the
    calling thread, any thread.

    A line whose line feed hasn't come when the time runs out is no answer ("Live didn't
    answer"), however much of it arrived; one the script ended by closing is still read.
    The reply is read at most 1,048,576 bytes far and decoded once; a line nested
    deeper than JSON replies ever are counts as not JSON. A message holding a number
    that isn't finite is not sent ("Couldn't send to Live", not reached). The script's
    `error` text loses control characters and is capped before it becomes `error`. */
Reply request (const juce::var& message, int timeoutMs, int port, const ShouldStop& shouldStop = {});

/** The probe: {"cmd": "hello"} with 4000 ms to answer. */
Reply hello (int port, const ShouldStop& shouldStop = {});

} // namespace tc::livelink
