// A dropped marker's snap on real music: a groove rendered from MIDI with FluidSynth, its
// beats where the notes were written, each kick's onset measured on the kick alone.
#include "ui/warp/MarkerCommands.h"

#include "analysis/audio/AudioFormats.h"
#include "support/Grids.h"
#include "support/RenderedSongs.h"
#include "ui/warp/BeatEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct DropOnSongs : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (song.file.existsAsFile()) << "mma, fluidsynth and fluid-soundfont-gm are needed (tools/deps.sh)";
        ASSERT_EQ (song.kicks.size(), 16u); // 8 bars, kicks on 1 and 3
        reader.reset (tc::formats().createReaderFor (song.file));
        ASSERT_NE (reader, nullptr);
    }

    /** Beat `index` of the grid dropped at `seconds`, as the window's drop decides it. */
    tc::commands::Decision drop (int index, double seconds)
    {
        auto g = grid;
        tc::beatedit::move (g, index, seconds);
        return tc::commands::dropMarker (g, index, false, tc::commands::snapOn (reader.get()), song.file.getFullPathName());
    }

    const tc::test::RenderedSong& song = tc::test::groove();
    // Every beat where its note was written, 3-4 ms before the kick's sound starts.
    const tc::Grid grid = tc::test::steadyGrid (120.0, 40);
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// Dropped 5 to 12 ms before or after a kick, the marker lands on it: within 3 ms of the
// kick's onset, 3.5 ms from 5 ms away, where the search may take the bass note struck with
// the kick. A drop after a hit used to read "no clear hit": the stretch its attack was judged
// against was mostly the hit and what rang on after it. (The first kick starts the file,
// too close to its start to judge.)
TEST_F (DropOnSongs, BesideAKickOntoIt)
{
    for (size_t k = 1; k < song.kicks.size(); ++k)
    {
        const int index = 2 * (int) k;
        const double kick = song.kicks[k];
        for (const double ms : { -12.0, -8.0, -5.0, 5.0, 8.0, 12.0 })
        {
            const auto d = drop (index, kick + ms / 1000.0);
            EXPECT_NEAR (d.after.beats[(size_t) index], kick, std::abs (ms) < 6.0 ? 0.0035 : 0.003)
                << "kick at " << kick << ", dropped " << ms << " ms";
            EXPECT_TRUE (d.status.text.contains ("onto the nearest hit")) << d.status.text;
        }
    }
}

// In the bars where only the strings hold their chord, a drop stays where it was let go
// and says there was no clear hit.
TEST_F (DropOnSongs, InASmoothPassageStays)
{
    for (int index = 33; index < 40; ++index)
        for (const double ms : { -8.0, 8.0 })
        {
            const double at = grid.beats[(size_t) index] + ms / 1000.0;
            ASSERT_GT (at, song.smoothFrom + 0.2);
            const auto d = drop (index, at);
            EXPECT_EQ (d.after.beats[(size_t) index], at);
            EXPECT_TRUE (d.status.text.contains ("no clear hit to snap to")) << d.status.text;
        }
}

} // namespace
