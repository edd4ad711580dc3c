// snap FILE SECONDS from outside: a groove rendered from MIDI, analysed by the harness as the
// window analyses it, a beat let go 8 ms beside a kick.
#include "support/Harness.h"
#include "support/RenderedSongs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
TEST (SnapCommand, EightMillisecondsBesideAKickLandsOnIt)
{
    const tc::test::TempFolder temp;
    const auto& song = tc::test::groove();
    ASSERT_TRUE (song.file.existsAsFile()) << "mma, fluidsynth and fluid-soundfont-gm are needed (tools/deps.sh)";
    ASSERT_GT (song.kicks.size(), 9u);

    for (const size_t k : { 3u, 9u })
        for (const double ms : { -8.0, 8.0 })
        {
            const double at = song.kicks[k] + ms / 1000.0;
            const auto run = tc::test::runHarness ("snap", { song.file.getFullPathName(), juce::String (at, 9) });
            ASSERT_EQ (run.code, 0) << run.out;
            const auto json = juce::JSON::parse (run.out);
            EXPECT_NEAR ((double) json["dropped"], at, 1e-8);
            EXPECT_NEAR ((double) json["time"], song.kicks[k], 0.003) << run.out;
            const auto status = json["status"].toString();
            EXPECT_TRUE (status.contains ("onto the nearest hit") || status.contains ("back where Tactora put it")) << status;
        }

    EXPECT_EQ (tc::test::runHarness ("snap", { song.file.getFullPathName(), "soon" }).code, 2);
    EXPECT_EQ (tc::test::runHarness ("snap", { temp.file ("missing.wav").getFullPathName(), "1.0" }).code, 1);
}
} // namespace
