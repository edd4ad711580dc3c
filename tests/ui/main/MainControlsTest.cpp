// The main window's keys as a person meets them: which show when, what each does to the
// track, the view and the history, the shortcuts, CLEAR, and every caption after a change of
// language.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "batch/window/BatchPanel.h"
#include "batch/window/BatchWindow.h"
#include "support/AudioFiles.h"
#include "support/Grids.h"
#include "support/Synthetic.h"
#include "support/SyntheticMouse.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "support/TrackResults.h"
#include "support/GuiEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using tc::Grid;
using tc::test::captioned;
using tc::test::pumpUntil;
using tc::test::settle;

constexpr double rate = 22050.0;

juce::KeyPress typed (juce::juce_wchar c, int mods = 0)
{
    return { (int) c, mods, c };
}

/** A 120 BPM groove of 30 s in the real window, installed with a grid in 3 that has two
    spots to check. */
struct Controls : ::testing::Test
{
    void SetUp() override
    {
        tc::test::temporaryHome();
        tc::setCurrentLanguage (0);
        tc::appSettings().setValue ("language", "en");
        tc::appSettings().setValue ("markers", "beat");
        tc::appSettings().setValue ("autoUpdateCheck", false);
        file = temp.file ("groove.wav");
        const auto mono = tc::synthetic::groove (120.0, 30.0, rate, true);
        ASSERT_TRUE (tc::synthetic::writeWav (file, { mono, mono }, rate));
        waltz = tc::test::steadyGrid (120.0, 60, 0.0);
        waltz.beatsPerBar = 3;
        waltz.checks = { { 6.0, 7.5, 3, false }, { 18.0, 19.5, 3, true } };

        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
    }

    void TearDown() override
    {
        main.reset();
        settle();
    }

    void install (const Grid& grid)
    {
        main->handOver (tc::test::resultFor (file, grid));
        ASSERT_NE (main->installedAnalysis(), nullptr);
    }

    juce::Button* key (const juce::String& caption) { return captioned (*main, caption); }

    /** A click on the key of that caption, answered. */
    void press (const juce::String& caption)
    {
        auto* b = key (caption);
        ASSERT_NE (b, nullptr) << caption;
        b->triggerClick();
        settle();
    }

    bool shown (const juce::String& caption)
    {
        auto* b = key (caption);
        return b != nullptr && b->isVisible() && ! b->getBounds().isEmpty();
    }

    double span() const { return main->getView().visibleEnd - main->getView().visibleStart; }

    tc::test::TempFolder temp;
    juce::File file;
    Grid waltz;
    std::unique_ptr<tc::MainComponent> main;
};

// Without a track only what works without one shows; a track brings the keys its grid can
// use, and CLEAR takes them away again, with the history, the player's track and the view.
TEST_F (Controls, KeysFollowTheTrackAndClearTakesItOut)
{
    const char* trackKeys[] = { "-", "+", "FIT", "CLEAR", "NEXT", "BEAT", "3/4" };
    for (const auto* caption : { "OPEN", "PLAY", "SEND TO ABLETON", "SAVE LIVE SET", "EXPORT AUDIO" })
        EXPECT_TRUE (shown (caption)) << caption;
    for (const auto* caption : { "-", "+", "FIT", "CLEAR", "NEXT", "BEAT", "4/4", "BATCH" })
        EXPECT_FALSE (shown (caption)) << caption;
    // The three launch keys show, but look and act pressed only with a track to send.
    const char* launchKeys[] = { "SEND TO ABLETON", "SAVE LIVE SET", "EXPORT AUDIO" };
    for (const auto* caption : launchKeys)
        EXPECT_FALSE (key (caption)->isEnabled()) << caption;

    install (waltz);
    for (const auto* caption : trackKeys)
        EXPECT_TRUE (shown (caption)) << caption;
    for (const auto* caption : launchKeys)
        EXPECT_TRUE (key (caption)->isEnabled()) << caption;
    EXPECT_FALSE (shown ("BATCH"));

    // The meter key switches and its caption follows; the switch is one undo step.
    press ("3/4");
    EXPECT_EQ (main->installedAnalysis()->grid.beatsPerBar, 4);
    EXPECT_TRUE (shown ("4/4"));
    EXPECT_TRUE (main->getUndoManager().canUndo());
    EXPECT_TRUE (main->keyPressed (typed ('z', juce::ModifierKeys::commandModifier)));
    EXPECT_TRUE (shown ("3/4"));
    press ("3/4");

    main->setMarkerSpacing (tc::MarkerSpacing::every8Bars);
    EXPECT_TRUE (shown ("8 BARS"));
    main->setMarkerSpacing (tc::MarkerSpacing::everyBeat);

    const auto size = file.getSize();
    main->getPlayer().play();
    press ("CLEAR");
    EXPECT_EQ (main->installedAnalysis(), nullptr);
    EXPECT_FALSE (main->getPlayer().transport.isPlaying());
    EXPECT_TRUE (main->getPlayer().grid.beats.empty());
    EXPECT_FALSE (main->getUndoManager().canUndo());
    EXPECT_FALSE (main->getView().isVisible());
    EXPECT_FALSE (main->getOverview().isVisible());
    EXPECT_EQ (main->getStatusText(), "Drop a track or an acapella.");
    EXPECT_EQ (main->getStatusColour(), tc::space::colours::dim);
    for (const auto& row : main->getFlightData().rows)
        EXPECT_EQ (row.value, "-"); // FLIGHT DATA forgets the track too
    for (const auto* caption : trackKeys)
        EXPECT_FALSE (shown (caption)) << caption;
    for (const auto* caption : launchKeys)
        EXPECT_FALSE (key (caption)->isEnabled()) << caption;
    ASSERT_NE (key ("4/4"), nullptr); // the caption for no grid, hidden
    EXPECT_FALSE (key ("4/4")->isVisible());
    EXPECT_EQ (file.getSize(), size);
    EXPECT_TRUE (main->keyPressed (typed ('z', juce::ModifierKeys::commandModifier))); // used, though nothing to undo
    EXPECT_FALSE (main->getUndoManager().canRedo());

    // The same file opens afresh.
    main->filesDropped ({ file.getFullPathName() }, 100, 100);
    EXPECT_TRUE (main->isAnalysing());
    // CLEAR is refused while an analysis runs: nothing to clear yet, and the result installs.
    main->clearTrack();
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, 60000));
    ASSERT_NE (main->installedAnalysis(), nullptr);
    EXPECT_EQ (main->installedAnalysis()->file, file);
    EXPECT_TRUE (shown ("CLEAR"));
}

// CLEAR during an analysis of another file leaves the installed track alone.
TEST_F (Controls, ClearWaitsForTheAnalysis)
{
    install (waltz);
    main->filesDropped ({ file.getFullPathName() }, 100, 100);
    ASSERT_TRUE (main->isAnalysing());
    press ("CLEAR");
    EXPECT_NE (main->installedAnalysis(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, 60000));
    EXPECT_NE (main->installedAnalysis(), nullptr);
}

// The character keys: zoom in and out around the view, the whole track, the next spot;
// none of them without a track. B brings the batch window back only when there is one.
TEST_F (Controls, CharacterKeys)
{
    for (const auto c : { '+', '=', '-', '_', '0', 'n', 'N', 'b' })
        EXPECT_FALSE (main->keyPressed (typed (c))) << (char) c;

    install (waltz);
    auto& view = main->getView();
    main->keyPressed (typed ('0'));
    const double whole = span();
    EXPECT_TRUE (main->keyPressed (typed ('+', juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR (span(), whole / 2.0, whole * 1e-9);
    EXPECT_TRUE (main->keyPressed (typed ('=')));
    EXPECT_NEAR (span(), whole / 4.0, whole * 1e-9);
    EXPECT_TRUE (main->keyPressed (typed ('-')));
    EXPECT_NEAR (span(), whole / 2.0, whole * 1e-9);
    press ("+");
    EXPECT_NEAR (span(), whole / 4.0, whole * 1e-9);
    press ("-");
    EXPECT_NEAR (span(), whole / 2.0, whole * 1e-9);
    press ("FIT");
    EXPECT_NEAR (span(), whole, whole * 1e-9);
    main->keyPressed (typed ('+'));
    EXPECT_TRUE (main->keyPressed (typed ('0')));
    EXPECT_NEAR (span(), whole, whole * 1e-9);

    EXPECT_TRUE (main->keyPressed (typed ('n')));
    EXPECT_NEAR (view.playhead, 6.0, 1e-3);
    EXPECT_TRUE (main->getStatusText().startsWith ("Spot 1 of 2")) << main->getStatusText();
    EXPECT_EQ (main->getStatusColour(), tc::space::colours::orange);
    press ("NEXT");
    EXPECT_NEAR (view.playhead, 18.0, 1e-3);

    EXPECT_FALSE (main->keyPressed (typed ('b')));
    main->showBatch ({ file }, 0);
    settle();
    auto* batch = main->getBatchWindow();
    ASSERT_NE (batch, nullptr);
    main->timerCallback();
    EXPECT_TRUE (shown ("BATCH"));
    batch->setVisible (false);
    EXPECT_TRUE (main->keyPressed (typed ('B', juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (batch->isVisible());
    batch->setVisible (false);
    press ("BATCH");
    EXPECT_TRUE (batch->isVisible());

    // Closed: BATCH goes at the next tick and B is not used.
    delete batch;
    settle();
    main->timerCallback();
    EXPECT_FALSE (shown ("BATCH"));
    EXPECT_FALSE (main->keyPressed (typed ('b')));
}

// The keys at the ends of FLIGHT DATA's rows, THE 1 keys and the warp view are clicked
// without taking the keyboard from the window, so Space and the shortcuts go on working
// after a click; a zoom key takes it.
// The clicks go through the window's peer, as the system's would.
TEST_F (Controls, RowKeysLeaveTheKeyboardWithTheWindow)
{
    install (waltz);
    main->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    main->setVisible (true);
    main->toFront (true);
    settle (200);
    main->grabKeyboardFocus();
    settle (200);
    if (! main->hasKeyboardFocus (false))
        GTEST_SKIP() << "the display gives the test window no focus";

    const auto click = [this] (juce::Component& c) {
        auto* peer = main->getPeer();
        const auto at = main->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        const auto t = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource;
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                Source::defaultPressure, Source::defaultOrientation, t);
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, {}, Source::defaultPressure,
                                Source::defaultOrientation, t + 60);
        settle();
    };
    for (const auto* caption : { "NEXT", "3/4" })
    {
        auto* b = key (caption);
        ASSERT_NE (b, nullptr) << caption;
        click (*b);
        EXPECT_TRUE (main->hasKeyboardFocus (false)) << caption;
    }
    EXPECT_EQ (main->installedAnalysis()->grid.beatsPerBar, 4); // the meter key's click arrived
    EXPECT_NEAR (main->getView().playhead, 6.0, 1e-3); // and NEXT's

    click (*key ("-"));
    EXPECT_FALSE (main->hasKeyboardFocus (false));

    // A click in the warp view, and one on THE 1 EARLIER, leave it with the window too:
    // Return then edits nothing, Space plays and N goes to the next spot.
    auto& view = main->getView();
    click (view);
    EXPECT_TRUE (main->hasKeyboardFocus (false));
    const int one = main->installedAnalysis()->grid.one;
    click (view.earlierButton);
    EXPECT_TRUE (main->hasKeyboardFocus (false));
    EXPECT_NE (main->installedAnalysis()->grid.one, one); // the click arrived
    const auto moved = main->installedAnalysis()->grid;
    auto* peer = main->getPeer();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ (main->installedAnalysis()->grid.one, moved.one);
    EXPECT_TRUE (peer->handleKeyPress (typed (' ')));
    EXPECT_TRUE (main->getPlayer().transport.isPlaying());
    EXPECT_TRUE (peer->handleKeyPress (typed (' ')));
    EXPECT_FALSE (main->getPlayer().transport.isPlaying());
    EXPECT_TRUE (peer->handleKeyPress (typed ('n')));
    EXPECT_TRUE (main->getStatusText().startsWith ("Spot ")) << main->getStatusText();
}

// A vocal or a speech brings the notice; ROGER THAT, a new file and CLEAR put it away.
TEST_F (Controls, VocalNotice)
{
    auto& notice = main->getVocalNotice();
    install (waltz);
    EXPECT_FALSE (notice.isVisible());

    for (const int kind : { (int) Grid::vocal, (int) Grid::speech })
    {
        auto grid = tc::test::steadyGrid (120.0, 60, 0.0);
        grid.kind = kind;
        install (grid);
        EXPECT_TRUE (notice.isVisible()) << kind;
        EXPECT_FALSE (notice.getBounds().isEmpty());
        EXPECT_TRUE (main->getBounds().contains (notice.getBounds()));
        notice.roger.triggerClick();
        settle();
        EXPECT_FALSE (notice.isVisible());
    }
    auto vocal = tc::test::steadyGrid (120.0, 60, 0.0);
    vocal.kind = Grid::vocal;
    install (vocal);
    main->filesDropped ({ file.getFullPathName() }, 100, 100);
    EXPECT_FALSE (notice.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, 60000));
    install (vocal);
    main->clearTrack();
    EXPECT_FALSE (notice.isVisible());
}

// Every caption and tooltip changes at once, the batch window's with them, and its chosen
// items stay chosen; the keys name Ctrl, never Cmd.
TEST_F (Controls, LanguageReachesEveryKey)
{
    install (waltz);
    main->showBatch ({ file }, 0);
    settle();
    auto* panel = main->getBatchPanel();
    ASSERT_NE (panel, nullptr);
    panel->gapBox.setSelectedId (3);
    const int markersId = panel->markersBox.getSelectedId();

    const auto meterTip = [&] { return key ("3/4")->getTooltip(); };
    EXPECT_TRUE (meterTip().contains ("Ctrl+Z")) << meterTip();
    EXPECT_FALSE (meterTip().contains ("Cmd"));

    tc::setCurrentLanguage (2);
    main->applyLanguage();
    for (const auto* caption : { "OPEN", "PLAY", "FIT", "CLEAR", "BATCH", "ORIGINAL", "WARPED", "SEND TO ABLETON",
                                 "SAVE LIVE SET", "EXPORT AUDIO", "NEXT", "BEAT" })
    {
        EXPECT_NE (tc::tr (caption), caption);
        EXPECT_TRUE (shown (tc::tr (caption))) << caption;
    }
    EXPECT_TRUE (shown ("-") && shown ("+") && shown ("3/4")); // not translated
    EXPECT_EQ (key (tc::tr ("FIT"))->getTooltip(), key ("+")->getTooltip());
    EXPECT_EQ (key (tc::tr ("CLEAR"))->getTooltip(), tc::tr ("Clear: take this file out of Tactora (nothing is deleted)"));
    EXPECT_EQ (key (tc::tr ("BATCH"))->getTooltip(), tc::tr ("Back to the BATCH window (key: B)"));
    EXPECT_TRUE (meterTip().contains ("Ctrl+Z")) << meterTip();
    EXPECT_EQ (main->getVocalNotice().roger.getButtonText(), tc::tr ("ROGER THAT"));
    EXPECT_EQ (main->getBatchWindow()->getName(), tc::tr ("Tactora Batch"));
    EXPECT_EQ (panel->gapBox.getSelectedId(), 3);
    EXPECT_EQ (panel->gapBox.getText(), tc::tr ("%1 BARS", "8"));
    EXPECT_EQ (panel->markersBox.getSelectedId(), markersId);

    main->setMarkerSpacing (tc::MarkerSpacing::everyBar);
    EXPECT_TRUE (shown (tc::tr ("BAR")));
    tc::setCurrentLanguage (0);
    main->applyLanguage();
    EXPECT_TRUE (shown ("BAR"));
    delete main->getBatchWindow();
    settle();
}

// A language chosen while an analysis runs re-captions the keys at once; the status line
// keeps its "Listening to" until the hand-over writes the result in the new language.
TEST_F (Controls, LanguageDuringAnAnalysis)
{
    main->filesDropped ({ file.getFullPathName() }, 100, 100);
    ASSERT_TRUE (main->isAnalysing());
    const auto listening = main->getStatusText();
    tc::setCurrentLanguage (3);
    main->applyLanguage();
    EXPECT_TRUE (shown (tc::tr ("OPEN")));
    EXPECT_EQ (main->getStatusText(), listening);
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, 60000));
    ASSERT_NE (main->installedAnalysis(), nullptr);
    const auto written = main->getStatusText();
    tc::setCurrentLanguage (0);
    main->showAnalysisStatus();
    EXPECT_NE (main->getStatusText(), written); // it was the Japanese wording
    tc::setCurrentLanguage (3);
    main->showAnalysisStatus();
    EXPECT_EQ (main->getStatusText(), written);
    tc::setCurrentLanguage (0);
}

} // namespace
