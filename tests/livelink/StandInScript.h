#pragma once

// A stand-in for the control-surface script, for the window's send tests and the
// gallery: the answers to "hello" and "zovo" are set by the caller.

#include "livelink/StandInPeer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tc::test
{

/** A stand-in for the script whose answers the caller sets: one line for "hello", one for
    "zovo" (given after holdZovoMs). */
class StandInScript
{
public:
    StandInScript() = default;

    void answer (std::string helloLine, std::string zovoLine = R"({"ok":true})")
    {
        const std::lock_guard<std::mutex> g (lock);
        hello = std::move (helloLine);
        zovo = std::move (zovoLine);
    }

    /** The "zovo" requests received, parsed. */
    std::vector<juce::var> zovos() const
    {
        std::vector<juce::var> found;
        for (const auto& r : peer.requests())
            if (const auto v = juce::JSON::parse (juce::String::fromUTF8 (r.c_str())); v["cmd"].toString() == "zovo")
                found.push_back (v);
        return found;
    }

    int port() const { return peer.port(); }
    int connections() const { return peer.connections(); }

    std::atomic<int> holdZovoMs { 0 };
    std::atomic<bool> silent { false }; // reads and never answers

private:
    void serve (int fd, StandInPeer& p)
    {
        const auto request = p.readRequest (fd);
        p.record (request);
        if (silent)
        {
            p.pause (60000);
            return;
        }
        const bool isZovo = juce::JSON::parse (juce::String::fromUTF8 (request.c_str()))["cmd"].toString() == "zovo";
        std::string line;
        {
            const std::lock_guard<std::mutex> g (lock);
            line = isZovo ? zovo : hello;
        }
        if (isZovo)
            p.pause (holdZovoMs);
        StandInPeer::send (fd, line + "\n");
    }

    std::mutex lock;
    std::string hello, zovo;
    StandInPeer peer { [this] (int fd, StandInPeer& p) { serve (fd, p); } }; // last: serves with the above
};

} // namespace tc::test
