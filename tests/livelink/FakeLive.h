#pragma once

// Ableton Live as the program's end-to-end tests meet it: the installed control-surface
// script run by python3 over the fake of Live's API (tests/livelink/script/live_host.py
// loads it as Live does and drives update_display), on a free port.

#include "livelink/Request.h"
#include "livelink/ScriptInstall.h"
#include "livelink/StandInPeer.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tc::test
{

inline const juce::String hostScript = juce::String (TACTORA_SOURCE_DIR) + "/tests/livelink/script/live_host.py";

/** One run of the fake Live with the installed script. */
class FakeLive
{
public:
    FakeLive (const juce::File& dir, const juce::String& world) : port (freePort())
    {
        const auto worldFile = dir.getChildFile ("world.json");
        worldFile.replaceWithText (world);
        state = dir.getChildFile ("state-" + juce::String (port) + ".json");
        started = process.start (juce::StringArray { TACTORA_PYTHON, "-B", hostScript, "--scripts",
                                                     tc::livelink::remoteScriptsFolder().getFullPathName(), "--port",
                                                     juce::String (port), "--world", worldFile.getFullPathName(),
                                                     "--out", state.getFullPathName(), "--seconds", "120" },
                                 0);
    }

    ~FakeLive() { process.kill(); }

    FakeLive (const FakeLive&) = delete;
    FakeLive& operator= (const FakeLive&) = delete;

    /** Probes until the script answers (python starting up), at most 10 s. */
    tc::livelink::Reply hello() const
    {
        tc::livelink::Reply r;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (started && juce::Time::getMillisecondCounterHiRes() < end)
        {
            r = tc::livelink::hello (port);
            if (r.reached)
                break;
            juce::Thread::sleep (50);
        }
        return r;
    }

    /** The fake set once `ready` holds for it (at most 5 s). */
    juce::var set (const std::function<bool (const juce::var&)>& ready = {}) const
    {
        juce::var s;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 5000.0;
        do
        {
            s = juce::JSON::parse (state.loadFileAsString());
            if (! s.isVoid() && (ready == nullptr || ready (s)))
                break;
            juce::Thread::sleep (20);
        } while (juce::Time::getMillisecondCounterHiRes() < end);
        return s;
    }

    const int port;

private:
    juce::ChildProcess process;
    juce::File state;
    bool started = false;
};

} // namespace tc::test
