// Snapping as a person meets it: a groove rendered from MIDI dropped on the real window and
// analysed there, then a marker's handle dragged with made-up mouse events, in ORIGINAL and
// in WARPED, and let go a few milliseconds beside a kick or in a passage without a hit.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "support/GuiEnvironment.h"
#include "support/RenderedSongs.h"
#include "support/SyntheticMouse.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);

struct SnapOnSongs : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (song.file.existsAsFile()) << "mma, fluidsynth and fluid-soundfont-gm are needed (tools/deps.sh)";
        tc::test::temporaryHome();
        tc::appSettings().setValue ("language", "en");
        tc::appSettings().setValue ("autoUpdateCheck", false);
        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
        main->now = [this] { return clock; };
        main->filesDropped ({ song.file.getFullPathName() }, 100, 100);
        ASSERT_TRUE (tc::test::pumpUntil ([this] { return ! main->isAnalysing(); }, 60000));
        ASSERT_NE (main->installedAnalysis(), nullptr) << main->getStatusText();
    }

    tc::ZovoView& view() { return main->getView(); }
    const tc::Grid& grid() { return main->installedAnalysis()->grid; }

    /** Clicks ORIGINAL or WARPED and lets the morph finish. */
    void show (bool warped)
    {
        if (auto* b = tc::test::captioned (*main, warped ? "WARPED" : "ORIGINAL"))
            b->triggerClick();
        tc::test::settle (20);
        clock += 5000.0;
        tc::test::settle (100);
        ASSERT_EQ (view().mapping.blend, warped ? 1.0 : 0.0);
    }

    int nearestBeat (double t)
    {
        int best = 0;
        for (int i = 1; i < (int) grid().beats.size(); ++i)
            if (std::abs (grid().beats[(size_t) i] - t) < std::abs (grid().beats[(size_t) best] - t))
                best = i;
        return best;
    }

    /** Zoomed in on `t` as a person would to place a marker by the millisecond: 0.8 s wide. */
    void zoomTo (double t)
    {
        const double d = view().mapping.toDisplay (t);
        view().setVisibleDisplayRange (d - 0.4, d + 0.4);
    }

    /** Drags beat i's handle, as the picture shows it, until the audio at track time `to`
        lies under it (in WARPED the line stays and the audio moves), and lets go. */
    void dragBeatTo (int i, double to)
    {
        auto& v = view();
        const double pixel = (v.visibleEnd - v.visibleStart) / (v.getWidth() - 44.0);
        const float x = v.xOf (v.mapping.toDisplay (grid().beats[(size_t) i]));
        ASSERT_EQ (v.handleAt ({ x, 32.0f }), i);
        const double shift = (v.mapping.toDisplay (to) - v.mapping.toDisplay (grid().beats[(size_t) i])) / pixel;
        const float dx = (float) (v.mapping.blend < 0.5 ? shift : -shift);
        tc::test::SyntheticMouse mouse (v);
        mouse.dragAndRelease ({ x, 32.0f }, { x + dx, 32.0f }, 6);
    }

    /** The drop undone when it left an undo step, so the next starts from the analysis. */
    void undoDrop()
    {
        if (main->getUndoManager().canUndo())
            main->keyPressed (undoKey);
    }

    const tc::test::RenderedSong& song = tc::test::groove();
    double clock = 1e6;
    std::unique_ptr<tc::MainComponent> main;
};

// Let go 5 to 12 ms before or after a kick, the marker lands on the kick: within 3 ms of
// its onset (back where the analysis had it when that is on the kick too), in both views.
TEST_F (SnapOnSongs, BesideAKickLandsOnIt)
{
    for (const bool warped : { false, true })
    {
        show (warped);
        for (size_t k = 1; k < song.kicks.size(); ++k)
            for (const double ms : { -12.0, -8.0, -5.0, 5.0, 8.0, 12.0 })
            {
                const double kick = song.kicks[k];
                const int i = nearestBeat (kick);
                zoomTo (kick);
                dragBeatTo (i, kick + ms / 1000.0);
                const auto status = main->getStatusText();
                EXPECT_NEAR (grid().beats[(size_t) i], kick, 0.003)
                    << (warped ? "WARPED" : "ORIGINAL") << ", kick at " << kick << ", let go " << ms << " ms beside: " << status;
                EXPECT_TRUE (status.contains ("onto the nearest hit") || status.contains ("back where Tactora put it")) << status;
                undoDrop();
            }
    }
}

// In the bars where only the strings hold their chord, a marker let go 8 ms off stays
// there and the status says there was no clear hit, in both views.
TEST_F (SnapOnSongs, InASmoothPassageStays)
{
    for (const bool warped : { false, true })
    {
        show (warped);
        for (int i = nearestBeat (song.smoothFrom + 0.5); grid().beats[(size_t) i] < song.smoothTo - 0.5; ++i)
            for (const double ms : { -8.0, 8.0 })
            {
                const double to = grid().beats[(size_t) i] + ms / 1000.0;
                zoomTo (to);
                dragBeatTo (i, to);
                EXPECT_NEAR (grid().beats[(size_t) i], to, 1e-4) << (warped ? "WARPED" : "ORIGINAL");
                EXPECT_TRUE (main->getStatusText().contains ("no clear hit to snap to")) << main->getStatusText();
                undoDrop();
            }
    }
}

} // namespace
