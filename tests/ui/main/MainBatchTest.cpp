#include "batch/window/BatchPanel.h"
#include "batch/window/BatchWindow.h"

#include "support/GuiEnvironment.h"
#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "services/Updates.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "batch/BatchFixtures.h"
#include "support/StubServer.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "ui/main/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
using tc::BatchPanel;
using tc::BatchWindow;
using tc::test::pumpUntil;
using tc::test::settle;
using tc::test::TempFolder;
using Item = tc::batch::Item;
namespace colours = tc::space::colours;

constexpr int warpWaitMs = 120000;

juce::File groove (const juce::File& file, double bpm = 120.0)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (tc::test::kickGroove (file, bpm));
    return file;
}

juce::File text (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("not audio");
    return file;
}

// Alert windows on the desktop, the newest last.
std::vector<juce::AlertWindow*> alerts()
{
    std::vector<juce::AlertWindow*> out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            out.push_back (alert);
    return out;
}

// An alert's message (its description leads with the title).
juce::String messageOf (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

juce::StringArray buttonTexts (juce::Component& parent)
{
    juce::StringArray texts;
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            texts.add (b->getButtonText());
    return texts;
}

void answer (juce::AlertWindow& alert, const juce::String& button)
{
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == button)
        {
            b->triggerClick();
            settle (100);
            return;
        }
    ADD_FAILURE() << "no button " << button;
}

void blockingJob (BatchPanel& panel)
{
    panel.trackList.startJob (tc::batch::Job::zovo, [] (juce::Thread& t) {
        while (! t.threadShouldExit())
            t.wait (20);
    });
}

// Tracks that are listed as warped without being analysed.
void listWarped (BatchPanel& panel, int count, int beatsPerBar = 4)
{
    const juce::ScopedLock sl (panel.lock);
    for (int i = 0; i < count; ++i)
    {
        Item item;
        item.file = juce::File ("/music/listed " + juce::String ((int) panel.items.size()) + ".wav");
        item.state = Item::warped;
        item.analysis.file = item.file;
        item.analysis.grid.beats = { 0.5, 1.0, 1.5, 2.0 };
        item.analysis.grid.tempo = 120.0;
        item.analysis.grid.beatsPerBar = beatsPerBar;
        panel.items.push_back (item);
    }
}

bool allDone (BatchPanel& panel)
{
    return ! panel.jobRunning() && ! panel.trackList.counts().busy();
}

void doubleClick (BatchPanel& panel, int row)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto now = juce::Time::getCurrentTime();
    panel.listBoxItemDoubleClicked (row, juce::MouseEvent (desktop.getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                                           0.0f, &panel, &panel, now, {}, now, 2, false));
}

class BatchWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        auto& store = tc::appSettings();
        store.setValue ("language", "en");
        store.setValue ("autoUpdateCheck", false);
        for (const auto* key : { "batchGap", "batchWaltzes", "batchTempo", "exportFormat", "markers" })
            store.removeValue (key);
        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
    }

    void TearDown() override
    {
        for (auto* alert : alerts())
            alert->exitModalState (0);
        settle();
        main.reset();
        tc::setCurrentLanguage (0);
    }

    // Drops paths on the main window and waits until the gathering has answered.
    void drop (const juce::StringArray& paths)
    {
        main->filesDropped (paths, 10, 10);
        EXPECT_EQ (main->getStatusText(), "Looking for audio files...");
        EXPECT_EQ (main->getStatusColour(), tc::space::amber);
        EXPECT_TRUE (pumpUntil ([&] { return main->getStatusText() != "Looking for audio files..."; }, 10000));
    }

    BatchPanel& panel() { return *main->getBatchPanel(); }

    TempFolder temp;
    std::unique_ptr<tc::MainComponent> main;
};
} // namespace

// A folder of tracks opens the batch window beside the main window and warps them; a folder
// without audio says so, one with a single track opens it in the main window, unless a
// batch is already open.
TEST_F (BatchWindowTest, DroppedFoldersGoToTheBatch)
{
    const auto album = temp.file ("Album");
    groove (album.getChildFile ("2 Song.wav"), 124.0);
    groove (album.getChildFile ("1 Intro.wav"), 120.0);
    text (album.getChildFile ("notes.txt"));
    const auto single = temp.file ("Single");
    const auto lone = groove (single.getChildFile ("Lone.wav"));
    const auto words = temp.file ("Words");
    text (words.getChildFile ("notes.txt"));

    drop ({ words.getFullPathName() });
    EXPECT_EQ (main->getStatusText(), "No audio files there (WAV, AIFF, FLAC or MP3).");
    EXPECT_EQ (main->getStatusColour(), colours::gold);
    EXPECT_EQ (main->getBatchWindow(), nullptr);

    drop ({ single.getFullPathName() });
    EXPECT_EQ (main->getBatchWindow(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, warpWaitMs));
    ASSERT_NE (main->installedAnalysis(), nullptr);
    EXPECT_EQ (main->installedAnalysis()->file, lone);

    drop ({ album.getFullPathName() });
    auto* window = main->getBatchWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Tactora Batch");
    EXPECT_EQ (window->getWidth(), 760);
    EXPECT_EQ (panel().getWidth(), 760);
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getContentComponent(), &panel());
    EXPECT_EQ (main->getStatusText(), "2 tracks in the BATCH window: they warp one after another.");
    EXPECT_EQ (main->getStatusColour(), colours::green);
    EXPECT_EQ (panel().getStatus().text, "2 tracks added.");
    EXPECT_TRUE (panel().jobRunning());
    EXPECT_TRUE (panel().stopGoButton.isVisible());
    EXPECT_EQ (panel().stopGoButton.getButtonText(), "STOP");

    // The rows warp in folder order, and the tempo boxes get their median.
    ASSERT_TRUE (pumpUntil ([&] { return allDone (panel()); }, warpWaitMs));
    settle (200);
    {
        const juce::ScopedLock sl (panel().lock);
        ASSERT_EQ (panel().items.size(), 2u);
        EXPECT_EQ (panel().items[0].file.getFileName(), "1 Intro.wav");
        for (const auto& item : panel().items)
            EXPECT_EQ (item.state, Item::warped) << item.file.getFileName() << " " << item.analysis.error;
        EXPECT_NEAR (panel().items[1].analysis.grid.tempo, 124.0, 0.5);
    }
    EXPECT_EQ (panel().getStatus().text,
               "All warped. Listen to the orange ones first (double-click opens a track), then save or export.");
    EXPECT_EQ (panel().getNumRows(), 2);
    EXPECT_EQ (panel().list.getModel(), &panel());
    EXPECT_FALSE (panel().stopGoButton.isVisible());
    EXPECT_TRUE (panel().saveSetButton.isEnabled());
    EXPECT_EQ (window->getHeight(), panel().getHeight());
    EXPECT_EQ (panel().setTempoBox.getText(), "122");

    // With the batch open, a single track joins it; the same folder again adds nothing.
    drop ({ single.getFullPathName() });
    EXPECT_EQ (main->getStatusText(), "3 tracks in the BATCH window: they warp one after another.");
    EXPECT_EQ (panel().trackCount(), 3);
    // The third track's warping ends with a status of its own: let it, so the answer to
    // the next drop is what the panel shows afterwards.
    ASSERT_TRUE (pumpUntil ([&] { return allDone (panel()) && ! panel().jobRunning(); }, warpWaitMs));
    settle (200);
    drop ({ single.getFullPathName() });
    EXPECT_EQ (panel().trackCount(), 3);
    EXPECT_EQ (panel().getStatus().text, "Those tracks are in the batch already.");
    EXPECT_EQ (main->getStatusText(), "3 tracks in the BATCH window: they warp one after another.");

    // The window goes with the main window.
    const juce::Component::SafePointer<BatchWindow> safe (window);
    main.reset();
    EXPECT_EQ (safe.getComponent(), nullptr);
}

// Drops on the batch panel: a text file is refused, a folder always taken, and one without
// audio says so in gold.
TEST_F (BatchWindowTest, ThePanelRefusesTextFiles)
{
    const auto notes = text (temp.file ("Words/notes.txt"));
    // Long enough that its warp is still running when the panel is read: an 8-second
    // groove is warped within one pump of the message loop.
    const auto song = temp.file ("Song.wav");
    song.getParentDirectory().createDirectory();
    ASSERT_TRUE (tc::test::kickGroove (song, 120.0, 240.0));
    BatchPanel panel (true);
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ notes.getFullPathName() }));
    EXPECT_FALSE (panel.isInterestedInFileDrag ({}));
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ notes.getParentDirectory().getFullPathName() }));
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ notes.getFullPathName(), song.getFullPathName() }));

    panel.filesDropped ({ notes.getParentDirectory().getFullPathName() }, 0, 0);
    EXPECT_EQ (panel.getStatus().text, "Looking for audio files...");
    EXPECT_EQ (panel.getStatus().colour, tc::space::amber);
    ASSERT_TRUE (pumpUntil ([&] { return panel.getStatus().text != "Looking for audio files..."; }, 10000));
    EXPECT_EQ (panel.getStatus().text, "No audio files there (WAV, AIFF, FLAC or MP3).");
    EXPECT_EQ (panel.getStatus().colour, colours::gold);
    EXPECT_EQ (panel.trackCount(), 0);

    panel.filesDropped ({ song.getFullPathName(), notes.getFullPathName() }, 0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return panel.trackCount() == 1; }, 10000));
    EXPECT_EQ (panel.getStatus().text, "1 track added.");
    EXPECT_TRUE (panel.jobRunning());
}

// The close button asks while the batch holds tracks; KEEP IT keeps everything running,
// CLOSE THE BATCH deletes the window and with it the panel, whose job is stopped.
TEST_F (BatchWindowTest, TheCloseQuestion)
{
    struct Case
    {
        const char* name;
        int tracks;
        bool job;
        const char* message; // empty: closes without asking
    };
    const Case cases[] = {
        { "empty", 0, false, "" },
        { "one", 1, false, "The track in it is forgotten (the file itself stays where it is)." },
        { "twelve", 12, false, "The 12 tracks in it are forgotten (the files themselves stay where they are)." },
        { "working", 12, true,
          "Tactora is still working on it: closing stops that.\n\n"
          "The 12 tracks in it are forgotten (the files themselves stay where they are)." },
    };
    for (const auto& c : cases)
    {
        auto* panel = new BatchPanel (true);
        listWarped (*panel, c.tracks);
        if (c.job)
            blockingJob (*panel);
        const juce::Component::SafePointer<BatchWindow> window (new BatchWindow (panel));
        window->setVisible (true);

        window->closeButtonPressed();
        settle (100);
        if (juce::String (c.message).isEmpty())
        {
            EXPECT_TRUE (alerts().empty()) << c.name;
            EXPECT_EQ (window.getComponent(), nullptr) << c.name;
            continue;
        }

        ASSERT_EQ (alerts().size(), 1u) << c.name;
        auto* alert = alerts().back();
        EXPECT_EQ (alert->getName(), "Close the batch?") << c.name;
        EXPECT_EQ (messageOf (*alert), juce::String (c.message)) << c.name;
        EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ "CLOSE THE BATCH", "KEEP IT" })) << c.name;
        answer (*alert, "KEEP IT");
        ASSERT_NE (window.getComponent(), nullptr) << c.name;
        EXPECT_EQ (panel->jobRunning(), c.job) << c.name;
        EXPECT_EQ (panel->trackCount(), c.tracks) << c.name;

        window->closeButtonPressed();
        settle (100);
        ASSERT_EQ (alerts().size(), 1u) << c.name;
        answer (*alerts().back(), "CLOSE THE BATCH");
        EXPECT_EQ (window.getComponent(), nullptr) << c.name;
    }
}

// Quitting asks only while the batch holds tracks, once at a time; KEEP THE BATCH stays and
// the next request asks again.
TEST_F (BatchWindowTest, QuitAsksWhileTheBatchHoldsTracks)
{
    int quits = 0;
    const auto quit = [&quits] { ++quits; };
    main->quitAsking (quit);
    EXPECT_EQ (quits, 1);

    main->showBatch ({}, 0); // an empty batch quits at once too
    ASSERT_NE (main->getBatchPanel(), nullptr);
    main->quitAsking (quit);
    EXPECT_EQ (quits, 2);

    listWarped (panel(), 2);
    main->quitAsking (quit);
    settle (100);
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_TRUE (main->isQuitQuestionOpen());
    auto* alert = alerts().back();
    EXPECT_EQ (alert->getName(), "Quit Tactora?");
    EXPECT_EQ (messageOf (*alert),
               "The 2 tracks in the BATCH window are forgotten (the files themselves stay where they are).");
    EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ "QUIT TACTORA", "KEEP THE BATCH" }));

    main->quitAsking (quit); // dropped while the question is open
    settle (100);
    EXPECT_EQ (alerts().size(), 1u);
    EXPECT_EQ (quits, 2);

    answer (*alert, "KEEP THE BATCH");
    EXPECT_EQ (quits, 2);
    EXPECT_FALSE (main->isQuitQuestionOpen());
    EXPECT_NE (main->getBatchWindow(), nullptr);

    listWarped (panel(), 9);
    blockingJob (panel());
    main->quitAsking (quit);
    settle (100);
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (messageOf (*alerts().back()),
               "The batch is still working: quitting stops that.\n\n"
               "The 11 tracks in the BATCH window are forgotten (the files themselves stay where they are).");
    answer (*alerts().back(), "QUIT TACTORA");
    EXPECT_EQ (quits, 3);
    EXPECT_FALSE (main->isQuitQuestionOpen());

    // One track reads in the singular.
    main.reset();
    main = std::make_unique<tc::MainComponent>();
    main->showBatch ({}, 0);
    listWarped (panel(), 1);
    main->quitAsking (quit);
    settle (100);
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (messageOf (*alerts().back()),
               "The track in the BATCH window is forgotten (the file itself stays where it is).");
    answer (*alerts().back(), "QUIT TACTORA");
    EXPECT_EQ (quits, 4);
}

// A double-click on a warped row opens that track in the main window, which takes over the
// edits the batch holds for it; the main window's edits reach the batch entry in turn.
TEST_F (BatchWindowTest, ADoubleClickOpensATrackAndEditsFlowBothWays)
{
    const auto first = groove (temp.file ("First.wav"));
    const auto second = groove (temp.file ("Second.wav"), 110.0);
    main->showBatch ({ first, second }, 0);
    doubleClick (panel(), 1); // still waiting: nothing
    EXPECT_FALSE (main->isAnalysing());
    ASSERT_TRUE (pumpUntil ([&] { return allDone (panel()); }, warpWaitMs));

    tc::Grid edited;
    {
        const juce::ScopedLock sl (panel().lock);
        auto& grid = panel().items[0].analysis.grid;
        ASSERT_GE (grid.beats.size(), 8u);
        grid.analysedBeats = grid.beats;
        grid.analysedChecks = grid.checks;
        grid.analysedTempo = grid.tempo;
        grid.beats[4] += 0.03;
        grid.beatsPerBar = 3;
        grid.one = 1;
        grid.setOnes = { 7 };
        edited = grid;
    }

    doubleClick (panel(), 0);
    EXPECT_TRUE (main->isAnalysing());
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, warpWaitMs));
    ASSERT_NE (main->installedAnalysis(), nullptr);
    const auto& installed = main->installedAnalysis()->grid;
    EXPECT_EQ (main->installedAnalysis()->file, first);
    EXPECT_EQ (installed.beats, edited.beats);
    EXPECT_EQ (installed.beatsPerBar, 3);
    EXPECT_EQ (installed.one, 1);
    EXPECT_EQ (installed.setOnes, std::vector<int> { 7 });
    EXPECT_TRUE (installed.moved (4));

    auto next = installed;
    next.beatsPerBar = 4;
    next.one = 2;
    main->applyGrid (next); // as every edit of the main window ends

    // The marker spacing is one choice: the batch's MARKERS box and the main window follow
    // each other.
    main->setMarkerSpacing (tc::MarkerSpacing::every8Bars);
    EXPECT_EQ (panel().markersBox.getSelectedId(), 3);
    panel().markersBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (main->getMarkerSpacing(), tc::MarkerSpacing::everyBar);
    EXPECT_EQ (tc::appSettings().getValue ("markers"), "bar");

    const juce::ScopedLock sl (panel().lock);
    EXPECT_EQ (panel().items[0].analysis.grid.one, 2);
    EXPECT_EQ (panel().items[0].analysis.grid.beatsPerBar, 4);
    EXPECT_EQ (panel().items[1].analysis.grid.one, 0);
}

// The option controls store their settings at once and keep both WALTZES pairs alike; the
// MARKERS box tells the main window, and the language change keeps every choice.
TEST_F (BatchWindowTest, ControlsStoreTheirChoices)
{
    std::vector<tc::MarkerSpacing> told;
    BatchPanel panel (false);
    panel.onMarkerSpacing = [&told] (tc::MarkerSpacing s) { told.push_back (s); };
    EXPECT_EQ (panel.getHeight(), 676);
    EXPECT_FALSE (panel.setThreeFour.isVisible());

    listWarped (panel, 2, 3);
    panel.updateControls();
    EXPECT_TRUE (panel.setThreeFour.isVisible());
    EXPECT_TRUE (panel.exportThreeFour.isVisible());
    EXPECT_EQ (panel.getHeight(), 716);
    EXPECT_EQ (panel.saveSetButton.getY(), 260 + 352);

    panel.exportThreeFour.triggerClick();
    settle();
    for (auto* b : { &panel.setThreeFour, &panel.exportThreeFour })
        EXPECT_TRUE (b->getToggleState());
    EXPECT_FALSE (panel.setFourFour.getToggleState());
    const auto stored = [] (const char* key) {
        return tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue (key);
    };
    EXPECT_EQ (stored ("batchWaltzes"), "3");

    panel.aiffButton.triggerClick();
    settle();
    EXPECT_FALSE (panel.exportThreeFour.isVisible());
    EXPECT_TRUE (panel.setThreeFour.isVisible());
    EXPECT_EQ ((int) panel.trackList.audioOptions().format, 1);

    panel.gapBox.setSelectedId (1);
    settle();
    EXPECT_EQ (stored ("batchGap"), "0");
    panel.allAtButton.triggerClick();
    settle();
    EXPECT_EQ (stored ("batchTempo"), "one");
    panel.markersBox.setSelectedId (3);
    settle();
    EXPECT_EQ (told, std::vector<tc::MarkerSpacing> { tc::MarkerSpacing::every8Bars });

    // The tempo boxes: only the user's typing sets them apart from the job's tempo.
    for (const auto& [typed, enabled] : std::vector<std::pair<const char*, bool>> { { "39,5", false }, { "120,", true } })
    {
        panel.setTempoBox.setText (typed, true);
        settle();
        EXPECT_EQ (panel.saveSetButton.isEnabled(), enabled) << typed;
    }
    EXPECT_TRUE (panel.trackList.controls.setTempoTyped);
    panel.allAtTempoBox.setText ("300", true);
    settle();
    EXPECT_FALSE (panel.exportAllButton.isEnabled());

    tc::setCurrentLanguage (1);
    panel.applyLanguage();
    EXPECT_EQ (panel.gapBox.getSelectedId(), 1);
    EXPECT_EQ (panel.gapBox.getText(), tc::tr ("NO GAP"));
    EXPECT_NE (panel.gapBox.getText(), "NO GAP");
    EXPECT_EQ (panel.markersBox.getText(), tc::tr ("EVERY 8 BARS"));
    EXPECT_EQ (panel.exportAllButton.getButtonText(), tc::tr ("EXPORT ALL"));
    EXPECT_EQ (told.size(), 1u);
}

// With the automatic check on and due, a newer release shows in the update notice a few
// seconds after the main window opens.
TEST_F (BatchWindowTest, TheUpdateCheckRunsAtStart)
{
    tc::test::StubServer server (tc::test::StubServer::Mode::json);
    tc::updates::detail::setBaseForTesting (server.base());
    auto& store = tc::appSettings();
    store.setValue ("autoUpdateCheck", true);
    store.removeValue ("lastUpdateCheck");
    store.removeValue ("skippedVersion");

    main = std::make_unique<tc::MainComponent>();
    EXPECT_FALSE (main->getUpdateNotice().isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return main->getUpdateNotice().isVisible(); }, 10000));
    EXPECT_EQ (main->getUpdateNotice().release.version, "999.0.1");
    EXPECT_EQ (server.requests.load(), 1);
    EXPECT_FALSE (main->getUpdateNotice().getBounds().isEmpty());

    store.setValue ("autoUpdateCheck", false);
    tc::updates::detail::setBaseForTesting ({});
}

namespace
{
// A double-click on a warped row, made through the batch window's peer as the system gives
// it, opens the track and brings the main window in front of the batch window, with the
// keyboard, once the click is over.
TEST_F (BatchWindowTest, ADoubleClickBringsTheMainWindowForward)
{
    juce::DocumentWindow frame ("Tactora", juce::Colour (0xff111316), juce::DocumentWindow::allButtons, true);
    frame.setContentNonOwned (main.get(), true);
    frame.setVisible (true);
    main->showBatch ({ groove (temp.file ("First.wav")), groove (temp.file ("Second.wav"), 110.0) }, 0);
    ASSERT_TRUE (pumpUntil ([&] { return allDone (panel()); }, warpWaitMs));
    auto* batch = main->getBatchWindow();
    ASSERT_NE (batch, nullptr);
    batch->toFront (true);
    settle (100);

    auto& list = panel().list;
    const auto row = list.getRowPosition (0, true).getCentre();
    const auto at = batch->getLocalPoint (&list, row).toFloat();
    auto* peer = batch->getPeer();
    ASSERT_NE (peer, nullptr);
    using Source = juce::MouseInputSource;
    const auto t = juce::Time::currentTimeMillis();
    for (const auto when : { t, t + 80 })
    {
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                Source::defaultPressure, Source::defaultOrientation, when);
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, {}, Source::defaultPressure, Source::defaultOrientation,
                                when + 30);
    }
    EXPECT_TRUE (main->isAnalysing());
    auto& desktop = juce::Desktop::getInstance();
    const auto place = [&desktop] (juce::Component* c) {
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i) == c)
                return i;
        return -1;
    };
    EXPECT_TRUE (pumpUntil ([&] { return place (&frame) > place (batch); }, 2000)) << "the batch window stays in front";
    EXPECT_TRUE (frame.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isAnalysing(); }, warpWaitMs));
    frame.setContentNonOwned (nullptr, false);
}
} // namespace
