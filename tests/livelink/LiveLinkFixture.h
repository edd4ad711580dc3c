#pragma once

// The program against the real control-surface script: installed into a temporary HOME, run
// by python3 over the fake of Live's API (tests/livelink/script/live_host.py loads it as Live
// does and drives update_display), on a free port.
#include "analysis/Analysis.h"
#include "livelink/ScriptInstall.h"
#include "support/AudioFixtures.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tc::test
{

inline const char* const oneAudioTrackIn44 =
    R"({"tracks": [{"name": "Drums"}], "selected": 0, "view": "Arranger", "song_time": 0, "meters": [[0, 4, 4]]})";

inline int tracks (const juce::var& set)
{
    return set["tracks"].size();
}

struct LiveLink : ::testing::Test
{
    juce::File home = tc::test::temporaryHome();
    tc::test::TempFolder temp;

    void SetUp() override
    {
        std::signal (SIGPIPE, SIG_IGN); // as the application does: a peer that closes early is an error, not death
        clean();
        ASSERT_TRUE (tc::livelink::installScript().wasOk());
    }
    void TearDown() override { clean(); }
    void clean()
    {
        home.getChildFile ("Music").deleteRecursively();
        home.getChildFile ("Library").deleteRecursively();
    }

    /** A 10 s song at 120 BPM, its 1 at 1.25 s, in `meter`, as a file of `extension`. */
    tc::Analysis song (int meter = 4, const char* extension = ".wav") const
    {
        tc::Analysis a;
        a.file = temp.folder.getChildFile (juce::String ("Song") + extension);
        a.sampleRate = 44100.0;
        a.lengthInSamples = 441000;
        a.numChannels = 1;
        a.needsWav = juce::String (extension) != ".wav";
        for (int i = 0; i < 20; ++i)
            a.grid.beats.push_back (0.25 + 0.5 * i);
        a.grid.one = 2;
        a.grid.tempo = 120.0;
        a.grid.beatsPerBar = meter;
        juce::AudioBuffer<float> silence (1, 441000);
        silence.clear();
        tc::test::writeAudio (a.file, silence, 44100.0);
        return a;
    }
};

} // namespace tc::test
