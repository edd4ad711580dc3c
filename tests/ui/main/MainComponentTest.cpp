/*
 * Drives a real MainComponent with drops, key presses, clicks and one hand-built analysis result,
 * then reads the outcome from its status line, overlay, view and player. Tests that need a track
 * write a synthetic groove to a temporary folder and hand it to a Window; the analysis runs on a
 * worker, so pumpUntil keeps the message loop turning until isAnalysing() falls or a time limit
 * passes. Where timing matters, a test replaces the component's clock or calls timerCallback()
 * itself. Settings and the current language outlive a Window, so tests that change them put them
 * back.
 */
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "batch/window/BatchPanel.h"
#include "analysis/audio/AudioFormats.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "support/AudioFiles.h"
#include "support/Synthetic.h"
#include "support/GuiEnvironment.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/TimerRepaints.h"
#include "ui/main/TrackSetup.h"
#include "ui/main/WindowLayout.h"
#include "ui/wave/WaveBands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>

namespace
{
using tc::test::pumpUntil;
using tc::test::TempFolder;
namespace colours = tc::space::colours;


// Writes the same mono groove to both channels of a 22050 Hz WAV. A failed write is reported but
// the file is still returned, so the test goes on and fails again where it uses the file.
juce::File writeGroove (const TempFolder& temp, const juce::String& name, double seconds, double bpm = 120.0)
{
    const auto file = temp.file (name);
    const auto mono = tc::synthetic::groove (bpm, seconds, 22050.0, true);
    EXPECT_TRUE (tc::synthetic::writeWav (file, { mono, mono }, 22050.0));
    return file;
}

// Looks at direct children only and compares the caption as it is shown now. That makes it a probe
// for state as well: asking for "PAUSE" gives null until the play button has changed its caption.
juce::Button* button (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}

// Null means either that no direct child has this ID or that the one found isn't a T. Unlike
// button(), the lookup doesn't depend on the language.
template <typename T>
T* withId (juce::Component& parent, const juce::String& id)
{
    return dynamic_cast<T*> (parent.findChildWithID (id));
}

// A main window with known settings, kept off the desktop unless a test adds it. Tests may reset
// `main` early to watch the component being destroyed.
struct Window
{
    Window()
    {
        tc::test::temporaryHome();
        tc::appSettings().setValue ("language", "en");
        tc::appSettings().setValue ("autoUpdateCheck", false); // no request to the update server
        // Built after the settings are written: the component takes its language and its decision
        // about the update check from them.
        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
    }

    // Returns as soon as the drop is taken, with the analysis still to come; install() is the
    // variant that waits.
    void drop (const juce::File& file) { main->filesDropped ({ file.getFullPathName() }, 100, 100); }

    // True only if the analysis ended within 60 s and this very file is installed. Comparing the
    // file matters because a failed drop leaves the earlier track in place, so a non-null analysis
    // alone proves nothing.
    bool install (const juce::File& file)
    {
        drop (file);
        return pumpUntil ([&] { return ! main->isAnalysing(); }, 60000) && main->installedAnalysis() != nullptr
            && main->installedAnalysis()->file == file;
    }

    std::unique_ptr<tc::MainComponent> main;
};

// A dropped groove: the overlay shows progress, a second drop meanwhile changes nothing,
// then the track installs with the green status, the view and the player's source.
TEST (MainComponent, DroppedGrooveInstalls)
{
    TempFolder temp;
    // 90 seconds of audio keep the worker busy long enough for the second drop to arrive while it
    // still runs. The other file differs in name, length and tempo, so if it were taken the checks
    // on the file, the 90 s and the 120 BPM would fail.
    const auto groove = writeGroove (temp, "groove.wav", 90.0);
    const auto other = writeGroove (temp, "other.wav", 20.0, 100.0);
    Window w;
    auto& main = *w.main;
    EXPECT_EQ (main.getStatusText(), "Drop a track or an acapella.");

    w.drop (groove);
    EXPECT_TRUE (main.isAnalysing());
    EXPECT_TRUE (main.getOverlay().isVisible());
    EXPECT_EQ (main.getOverlay().fileName, "groove.wav");
    EXPECT_EQ (main.getStatusText(), "Listening to groove.wav");
    EXPECT_EQ (main.getStatusColour(), colours::dim);

    w.drop (other); // ignored while the first runs
    // The second condition ends the wait at once if the analysis finishes before any progress was
    // seen, instead of using up the 30 seconds.
    EXPECT_TRUE (pumpUntil ([&] { return main.getOverlay().progress > 0.0 || ! main.isAnalysing(); }, 30000));
    EXPECT_TRUE (pumpUntil ([&] { return ! main.isAnalysing(); }, 60000));

    EXPECT_FALSE (main.getOverlay().isVisible());
    ASSERT_NE (main.installedAnalysis(), nullptr);
    EXPECT_EQ (main.installedAnalysis()->file, groove);
    EXPECT_TRUE (main.installedAnalysis()->mono.empty()); // freed once the bands exist
    EXPECT_TRUE (main.getStatusText().startsWith ("Warped: 120.00 BPM")) << main.getStatusText();
    EXPECT_EQ (main.getStatusColour(), colours::green);
    EXPECT_TRUE (main.getView().isVisible());
    EXPECT_NEAR (main.getPlayer().transport.getLengthInSeconds(), 90.0, 0.01);
    EXPECT_NEAR (main.getPlayer().grid.tempo, 120.0, 0.05);
    EXPECT_NEAR (main.getPlayer().clickGain.load(), tc::Player::levelsFor (main.installedAnalysis()->loudness).clickGain, 1e-6);
    // The view points at the player's own grid rather than at a copy, so what is drawn and what is
    // played can't drift apart.
    EXPECT_EQ (main.getView().mapping.grid, &main.getPlayer().grid);

    auto* original = button (main, "ORIGINAL");
    auto* warped = button (main, "WARPED");
    ASSERT_TRUE (original != nullptr && warped != nullptr);
    EXPECT_TRUE (original->isVisible() && warped->isVisible());
    EXPECT_TRUE (warped->getToggleState() && warped->isEnabled());
    EXPECT_FALSE (original->getToggleState());
}

// Each bad input says why in red and keeps the installed track; what belongs to the batch
// changes nothing.
TEST (MainComponent, BadInputKeepsTheTrack)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 20.0);
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. A
    // worker that simply opened the file would hang, and the wait further down would run out.
    const auto fifo = temp.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto empty = temp.file ("empty.wav");
    empty.create();
    const auto text = temp.file ("notes.wav");
    text.replaceWithText ("not audio at all, just words");
    const auto shortOne = writeGroove (temp, "short.wav", 2.0);
    const auto longOne = temp.file ("long.wav");
    {
        // 1801 seconds is one second over the limit of 30 minutes. The low sample rate and single
        // channel keep this at 14,408,000 samples.
        const std::vector<float> silence ((size_t) (8000 * 1801), 0.0f);
        ASSERT_TRUE (tc::synthetic::writeWav (longOne, { silence }, 8000.0));
    }
    const auto folder = temp.file ("folder");
    folder.createDirectory();

    Window w;
    auto& main = *w.main;
    ASSERT_TRUE (w.install (groove));

    struct Case
    {
        juce::File file;
        const char* text;
    };
    // The pipe and /dev/zero aren't regular files, and /dev/zero would never come to an end if
    // read. notes.wav has an audio extension, so only its content can give it away. The empty file
    // gets a message of its own, apart from the unreadable ones.
    const Case cases[] = {
        { fifo, "Tactora can't read this file." },
        { juce::File ("/dev/zero"), "Tactora can't read this file." },
        { text, "Tactora can't read this file." },
        { empty, "This file is empty on this computer (0 bytes). If it's in Dropbox it's probably online-only: "
                 "right-click it in Finder > Make available offline, then drop it in again." },
        { shortOne, "This file is too short to find a beat in (under 4 seconds)." },
        { longOne, "This file is longer than 30 minutes: give Tactora one track at a time." },
        { temp.file ("missing.wav"), "Tactora can't read this file." },
    };
    for (const auto& c : cases)
    {
        w.drop (c.file);
        ASSERT_TRUE (pumpUntil ([&] { return ! main.isAnalysing(); }, 60000)) << c.file.getFileName();
        // It says why, and, where the line has room, which file and which track stays open.
        const auto& status = main.getStatusText();
        EXPECT_TRUE (status.contains (tc::tr (c.text))) << status;
        // The status is either the bare reason or a longer text that also names the files, and the
        // longer one is allowed only if it fits the line. The shortest reason must come in the
        // long form, which the next check spells out.
        EXPECT_TRUE (status == tc::tr (c.text) || main.statusFits (status)) << status;
        if (juce::String (c.text) == "Tactora can't read this file.")
        {
            EXPECT_EQ (status, c.file.getFileName() + " didn't open: Tactora can't read this file. groove.wav stays open.");
        }
        EXPECT_EQ (main.getStatusColour(), colours::alert) << c.file.getFileName();
        ASSERT_NE (main.installedAnalysis(), nullptr);
        EXPECT_EQ (main.installedAnalysis()->file, groove) << c.file.getFileName();
        // The installed groove lasts 20 s, so a length above 19 shows that the player still has
        // its source and not just the window its analysis.
        EXPECT_GT (main.getPlayer().transport.getLengthInSeconds(), 19.0);
        EXPECT_FALSE (main.getOverlay().isVisible());
    }

    // A folder is for the batch: gathered first, and one without audio says so.
    main.filesDropped ({ folder.getFullPathName() }, 10, 10);
    EXPECT_FALSE (main.isAnalysing());
    EXPECT_EQ (main.getStatusText(), "Looking for audio files...");
    // The status was red after the last bad file and the search reports in another colour, so gold
    // can only come from the answer to this folder.
    EXPECT_TRUE (pumpUntil ([&] { return main.getStatusColour() == colours::gold; }, 10000));
    EXPECT_EQ (main.getStatusText(), "No audio files there (WAV, AIFF, FLAC or MP3).");
    EXPECT_EQ (main.installedAnalysis()->file, groove);

    EXPECT_TRUE (main.isInterestedInFileDrag ({ folder.getFullPathName() }));
    // One audio file is enough for the whole drag to be accepted; the text file beside it doesn't
    // spoil it.
    EXPECT_TRUE (main.isInterestedInFileDrag ({ temp.file ("a.txt").getFullPathName(), groove.getFullPathName() }));
    EXPECT_FALSE (main.isInterestedInFileDrag ({ temp.file ("a.txt").getFullPathName() }));
    EXPECT_FALSE (main.isInterestedInFileDrag ({}));
}

// Space: play, pause, resume where it stopped, and from the start once at the end.
TEST (MainComponent, SpacePlaysPausesResumesRestarts)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 12.0);
    Window w;
    auto& main = *w.main;
    auto& transport = main.getPlayer().transport;
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    EXPECT_TRUE (main.keyPressed (space)); // used, though there is nothing to play
    EXPECT_FALSE (transport.isPlaying());

    ASSERT_TRUE (w.install (groove));
    EXPECT_TRUE (main.keyPressed (space));
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_TRUE (main.keyPressed (space));
    EXPECT_FALSE (transport.isPlaying());

    // The transport is paused here, so this sets the place to resume from. The position is then
    // checked with GE, as playback may already have moved on.
    transport.setPosition (5.0);
    EXPECT_TRUE (main.keyPressed (space));
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_GE (transport.getCurrentPosition(), 5.0);
    main.togglePlay();

    // 20 ms before the end counts as the end: from about 11.98 s the press starts the track again,
    // so the position reads below 1 s instead of running out at 12.
    transport.setPosition (transport.getLengthInSeconds() - 0.02);
    EXPECT_TRUE (main.keyPressed (space));
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_LT (transport.getCurrentPosition(), 1.0);
    main.togglePlay();

    // A false return leaves the key to whoever handles it next, so Space with Shift isn't taken
    // for play, and Cmd+Q gets past the component.
    EXPECT_FALSE (main.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (main.keyPressed (juce::KeyPress (',', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (main.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0))); // the window's
}

// Without a sound card, Space through the window's peer, as the keyboard gives it: the
// first press plays and the clock runs on the system's time (the playhead follows), the
// status says once that nothing can be heard, a press pauses at once, and one more plays on.
TEST (MainComponent, SpaceWithoutASoundCard)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 12.0);
    Window w;
    auto& main = *w.main;
    if (main.hasAudioDevice())
        GTEST_SKIP() << "this machine has a sound card";
    ASSERT_TRUE (w.install (groove));
    // A key press sent to a peer goes to the component with the keyboard focus, so the component
    // needs a desktop window and the focus before the test can say anything about Space.
    main.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    main.setVisible (true);
    main.toFront (true);
    main.grabKeyboardFocus();
    pumpUntil ([&] { return main.hasKeyboardFocus (true); }, 2000);
    if (! main.hasKeyboardFocus (true))
        GTEST_SKIP() << "the display gives the test window no focus";

    auto* peer = main.getPeer();
    // Presses Space and times the handling alone, so that a press that blocks the message thread
    // is caught. The pump with a condition that is never true just runs the message loop for 60
    // ms, which lets the timer tick.
    const auto space = [&] {
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' ')));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 300.0); // never the second a stop waits
        pumpUntil ([] { return false; }, 60);
    };
    auto& player = main.getPlayer();

    space();
    EXPECT_TRUE (player.transport.isPlaying());
    EXPECT_TRUE (pumpUntil ([&] { return button (main, "PAUSE") != nullptr; }, 2000)); // at the timer's next tick
    EXPECT_EQ (main.getStatusText(),
               "No audio output is open: nothing can be heard, but the playhead and the metronome run as if it played.");
    EXPECT_EQ (main.getStatusColour(), colours::gold);
    pumpUntil ([] { return false; }, 700);
    // At least 760 ms of pumping have passed since the press; asking for only 0.4 s leaves room
    // for a slow start on a busy machine.
    EXPECT_GT (player.position(), 0.4);
    EXPECT_NEAR (main.getView().playhead, player.position(), 0.25); // as of the timer's last tick

    space();
    EXPECT_FALSE (player.transport.isPlaying());
    EXPECT_TRUE (pumpUntil ([&] { return button (main, "PLAY") != nullptr; }, 2000));
    // Exact equality is meant: once paused, the clock must stand still, not merely slow down.
    const double paused = player.position();
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (player.position(), paused);

    // A marker text: if the notice about the missing output were given a second time, it would
    // overwrite this one.
    main.setStatus ("edited", colours::green);
    space();
    EXPECT_TRUE (player.transport.isPlaying());
    EXPECT_EQ (main.getStatusText(), "edited"); // said once
    pumpUntil ([] { return false; }, 300);
    EXPECT_GT (player.position(), paused + 0.1);
    space();
    EXPECT_FALSE (player.transport.isPlaying());
}

// The sliders start from the stored levels and write each change into the settings.
TEST (MainComponent, SlidersWriteTheirSettings)
{
    auto& settings = tc::appSettings();
    // Stored before the Window exists, because the sliders read their levels when the component is
    // built. "loud" is no number, and the slider falls back to 1.0 for it.
    settings.setValue ("metronomeLevel", "0.25");
    settings.setValue ("musicLevel", "loud");
    Window w;
    auto& main = *w.main;
    auto* metronome = withId<juce::Slider> (main, "metronomeLevel");
    auto* music = withId<juce::Slider> (main, "musicLevel");
    ASSERT_TRUE (metronome != nullptr && music != nullptr);
    EXPECT_DOUBLE_EQ (metronome->getValue(), 0.25);
    EXPECT_DOUBLE_EQ (music->getValue(), 1.0);
    EXPECT_FLOAT_EQ (main.getPlayer().metronomeLevel.load(), 0.25f);

    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // settings and the player can be checked without pumping.
    metronome->setValue (0.35, juce::sendNotificationSync);
    music->setValue (0.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tc::settings::metronomeLevel (settings), 0.35);
    EXPECT_DOUBLE_EQ (tc::settings::musicLevel (settings), 0.5);
    EXPECT_FLOAT_EQ (main.getPlayer().metronomeLevel.load(), 0.35f);
    EXPECT_FLOAT_EQ (main.getPlayer().musicLevel.load(), 0.5f);

    auto* metronomeSwitch = withId<juce::Button> (main, "metronomeSwitch");
    ASSERT_NE (metronomeSwitch, nullptr);
    // triggerClick only posts the click, so the message loop has to run before the switch changes
    // anything. The result of the wait is left to the check that follows it.
    metronomeSwitch->triggerClick();
    pumpUntil ([&] { return ! main.getPlayer().metronomeOn.load(); }, 2000);
    EXPECT_FALSE (main.getPlayer().metronomeOn.load());
    // The store is shared with the tests that run later, so the levels go back to being unset.
    settings.removeValue ("metronomeLevel");
    settings.removeValue ("musicLevel");
}

// The morph follows the component's clock: it starts 250 ms after the hand-over, and a
// click on ORIGINAL glides back from wherever the blend is.
TEST (MainComponent, MorphOnItsClock)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 12.0);
    Window w;
    auto& main = *w.main;
    double clock = 1000.0;
    // Replaced before the install, so that the hand-over itself is stamped with this clock. The
    // component's real timer may tick while messages are pumped, but it sees the time standing
    // still and moves nothing.
    main.now = [&] { return clock; };
    ASSERT_TRUE (w.install (groove));
    const auto tick = [&] { main.timerCallback(); };
    auto& blend = main.getView().mapping.blend;

    tick();
    EXPECT_EQ (blend, 0.0);
    // 250 ms of delay plus 700 ms is half of a 1400 ms morph: from 1000 the clock reaches 1950 and
    // the blend is 0.5. Another 700 ms, at 2650, bring it to exactly 1.
    clock += 250.0 + 700.0;
    tick();
    EXPECT_NEAR (blend, 0.5, 1e-9);
    // The track time under the middle of the visible range, taken at half blend. The morph shifts
    // what lies around it, so the visible range has to move along to keep this time centred.
    const double centre = main.getView().mapping.fromDisplay ((main.getView().visibleStart + main.getView().visibleEnd) / 2);
    clock += 700.0;
    tick();
    EXPECT_EQ (blend, 1.0);
    EXPECT_NEAR (main.getView().mapping.fromDisplay ((main.getView().visibleStart + main.getView().visibleEnd) / 2), centre,
                 1e-6); // the time in the middle stays there

    button (main, "ORIGINAL")->triggerClick();
    // The click is posted, so the toggle has to be awaited. The clock stays at 2650 meanwhile, so
    // the way back starts there and has no delay in front: 0.5 at 3350 and 0 at 4050.
    pumpUntil ([&] { return button (main, "ORIGINAL")->getToggleState(); }, 2000);
    clock += 700.0;
    tick();
    EXPECT_NEAR (blend, 0.5, 1e-9);
    clock += 700.0;
    tick();
    EXPECT_EQ (blend, 0.0);
}

// A speech installs in ORIGINAL on a 124 BPM click grid, WARPED off and disabled, gold status.
TEST (MainComponent, SpeechStaysOriginal)
{
    TempFolder temp;
    const auto file = writeGroove (temp, "talk.wav", 12.0);
    Window w;
    auto& main = *w.main;

    // The file on disk is an ordinary groove; the result is built by hand, so it's the speech kind
    // set here, not the sound, that decides how the track is installed.
    tc::AnalysisResult r;
    r.analysis = std::make_unique<tc::Analysis>();
    r.analysis->file = file;
    r.analysis->sampleRate = 22050.0;
    // 12 s at 22050 Hz are 264,600 samples, the length of the file written above. `mono` gets the
    // same count, so the analysis and the reader describe the same stretch of audio.
    r.analysis->lengthInSamples = 12 * 22050;
    r.analysis->grid.kind = tc::Grid::speech;
    // Uneven beats and a tempo of 80 that must not survive: the player has to end up on the 124
    // BPM grid instead.
    r.analysis->grid.beats = { 0.5, 1.2, 2.0 };
    r.analysis->grid.tempo = 80.0;
    r.analysis->grid.firstWord = 1.0;
    r.analysis->mono.assign ((size_t) r.analysis->lengthInSamples, 0.1f);
    r.reader.reset (tc::formats().createReaderFor (file));
    main.handOver (std::move (r));

    ASSERT_NE (main.installedAnalysis(), nullptr);
    EXPECT_EQ (main.getStatusText(), "A speech: no steady beat. Zovo off, first word on the 1.");
    EXPECT_EQ (main.getStatusColour(), colours::gold);
    EXPECT_DOUBLE_EQ (main.getPlayer().grid.tempo, 124.0);
    // A beat at 124 BPM lasts 60 / 124 = 0.484 s, so two whole beats fit in front of the first
    // word at 1.0 s and the 1 falls on index 2.
    EXPECT_EQ (main.getPlayer().grid.one, 2);
    EXPECT_TRUE (button (main, "ORIGINAL")->getToggleState());
    EXPECT_FALSE (button (main, "WARPED")->isEnabled());
    main.timerCallback();
    EXPECT_EQ (main.getView().mapping.blend, 0.0);

    // Without a reader the result is a failure that leaves the speech installed.
    tc::AnalysisResult noReader = tc::analyseForWindow (file, [] (double, const juce::String&) { return true; },
                                                        [] { return true; });
    // The analysis itself is a real one; only its reader is taken away, so the failure can come
    // from nothing else. The player would have no source without it, so the hand-over must refuse
    // the result before it replaces the track.
    noReader.reader.reset();
    main.handOver (std::move (noReader));
    EXPECT_EQ (main.installedAnalysis()->grid.kind, tc::Grid::speech);
    EXPECT_EQ (main.getStatusText(), file.getFileName() + " didn't open: Tactora can't read this file. " + file.getFileName()
                                         + " stays open.");
    EXPECT_EQ (main.getStatusColour(), colours::alert);
}

// Deleting the window in any stage of an analysis ends within the waits; the worker sees
// its stop request and is never killed.
TEST (MainComponent, DestroyedInEveryStage)
{
    TempFolder temp;
    // Ten minutes of audio make each stage last long enough for the polling to catch it.
    const auto file = writeGroove (temp, "long.wav", 600.0);
    for (const char* stage : { "Reading", "Listening for the beat", "Finding the 1", "Done" })
    {
        Window w;
        w.drop (file);
        const bool reached = pumpUntil ([&] { return w.main->getOverlay().stage == stage || ! w.main->isAnalysing(); },
                                        60000);
        // Still analysing is part of the condition: if the worker had finished already, deleting
        // the window would prove nothing about this stage. That includes "Done", which the overlay
        // shows while isAnalysing() still holds.
        EXPECT_TRUE (reached && w.main->isAnalysing()) << stage;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        w.main.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0) << stage;
    }
}

// The player reads from the reader the worker opened, so a track deleted while open plays on.
TEST (MainComponent, ADeletedTrackPlaysOn)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 12.0);
    Window w;
    auto& main = *w.main;
    ASSERT_TRUE (w.install (groove));
    // On the systems these tests run on, a file that is open can be deleted, and its data stays
    // readable through the open handle. Opening the file again by its path would fail from here
    // on.
    ASSERT_TRUE (groove.deleteFile());

    if (main.hasAudioDevice())
        GTEST_SKIP() << "a sound card plays it, where the test can't listen";
    auto& player = main.getPlayer();
    // The metronome's clicks would give the output energy even if the track itself were silent.
    player.metronomeOn = false; // only the music
    std::atomic<double> energy { 0.0 };
    main.getSilentOutput().listen ([&] (const juce::AudioBuffer<float>& block) {
        energy = energy + block.getRMSLevel (0, 0, block.getNumSamples());
    });
    main.togglePlay();
    EXPECT_TRUE (pumpUntil ([&] { return energy > 0.0; }, 5000));
    main.togglePlay();
    // The listener refers to `energy`, a local that is destroyed before the Window, so it has to
    // be detached before the test ends.
    main.getSilentOutput().listen (nullptr);
}

// A click on the empty screen opens the chooser, a window of its own; with a track the warp
// view takes the clicks.
TEST (MainComponent, ClickOnTheEmptyScreenOpensTheChooser)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 12.0);
    auto& desktop = juce::Desktop::getInstance();
    // The windows of this test are never put on the desktop, so a rise above this count means that
    // a chooser has opened.
    const int windows = desktop.getNumComponents();
    // Calls mouseDown directly with a hand-made event, since a component without a peer gets no
    // clicks from the system.
    const auto click = [&] (tc::MainComponent& main, juce::Point<float> at) {
        const auto now = juce::Time::getCurrentTime();
        main.mouseDown (juce::MouseEvent (desktop.getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &main, &main,
                                          now, at, now, 1, false));
    };

    Window w;
    ASSERT_TRUE (w.install (groove));
    click (*w.main, { 400.0f, 200.0f });
    // A chooser could open a little after the click, so the loop runs for 200 ms before its
    // absence is checked.
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (desktop.getNumComponents(), windows);

    Window empty;
    click (*empty.main, { 10.0f, 10.0f }); // the header
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (desktop.getNumComponents(), windows);
    click (*empty.main, { 400.0f, 200.0f });
    EXPECT_TRUE (pumpUntil ([&] { return desktop.getNumComponents() > windows; }, 5000));
    empty.main.reset(); // takes its chooser with it
    EXPECT_TRUE (pumpUntil ([&] { return desktop.getNumComponents() == windows; }, 5000));
}

/** The first component under `root` (itself included) that is a T and passes `test`. */
template <typename T>
T* findIn (juce::Component& root, const std::function<bool (T&)>& test = [] (T&) { return true; })
{
    if (auto* t = dynamic_cast<T*> (&root); t != nullptr && test (*t))
        return t;
    // Depth first in child order, unlike button(), which stops at direct children: the chooser
    // nests its browser and buttons at depths the test shouldn't depend on.
    for (auto* child : root.getChildren())
        if (auto* found = findIn<T> (*child, test))
            return found;
    return nullptr;
}

// OPEN offers files and folders alike on every desktop: with a zenity on PATH (a stand-in
// that notes it ran and answers nothing), which can choose only one of the two, and without
// one, JUCE's own browser opens. A folder chosen there fills the batch.
TEST (MainComponent, OpenChoosesAFolder)
{
    TempFolder temp;
    const auto music = temp.file ("music");
    music.createDirectory();
    for (const auto* name : { "a.wav", "b.wav" })
    {
        const auto mono = tc::synthetic::groove (120.0, 6.0, 22050.0, true);
        ASSERT_TRUE (tc::synthetic::writeWav (music.getChildFile (name), { mono }, 22050.0));
    }
    const auto bin = temp.file ("bin"), ran = temp.file ("zenity ran");
    bin.createDirectory();
    // The script leaves a file behind as proof that it ran and exits with 1, as a dialog without a
    // choice would.
    bin.getChildFile ("zenity").replaceWithText ("#!/bin/sh\ntouch '" + ran.getFullPathName() + "'\nexit 1\n");
    bin.getChildFile ("zenity").setExecutePermission (true);
    auto& desktop = juce::Desktop::getInstance();

    for (const bool standIn : { true, false })
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        // The script's folder comes first in PATH, so it's found ahead of a zenity installed on
        // the machine. PATH has to be set before OPEN is clicked, as that is when a chooser is
        // picked.
        tc::test::ScopedVariable pathWith ("PATH", (standIn ? bin.getFullPathName() + ":" + path : path).toRawUTF8());
        Window w;
        auto& main = *w.main;
        auto* open = button (main, "OPEN");
        ASSERT_NE (open, nullptr);
        open->triggerClick();

        juce::FileChooserDialogBox* box = nullptr;
        pumpUntil ([&] {
            for (int i = 0; i < desktop.getNumComponents() && box == nullptr; ++i)
                box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i));
            return box != nullptr;
        }, 5000);
        ASSERT_NE (box, nullptr) << (standIn ? "with zenity" : "without zenity");
        EXPECT_FALSE (ran.exists());
        auto* browser = findIn<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        browser->setRoot (temp.folder);
        // The list reads the folder on a thread of its own: the folder is chosen once listed.
        EXPECT_TRUE (pumpUntil ([&] {
            // The name is entered again at each poll: while the folder is still being listed, the
            // entry has no effect on the selection.
            browser->setFileName ("music");
            return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile (0) == music;
        }, 5000));
        // "Open" is the button of JUCE's dialog; the main window's own is "OPEN", and the
        // comparison minds the case.
        auto* choose = findIn<juce::Button> (*box, [] (juce::Button& b) { return b.getButtonText() == "Open"; });
        ASSERT_NE (choose, nullptr);
        choose->triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return main.getBatchPanel() != nullptr && main.getBatchPanel()->trackCount() == 2; }, 10000))
            << main.getStatusText();
    }
}

// The empty screen's pulse changes only pixels of what the timer repaints for it: ticks
// later, the window differs from before only inside the core's two areas.
TEST (MainComponent, TheEmptyScreenPulsesWhereItRepaints)
{
    Window w;
    auto& main = *w.main;
    const auto snapshot = [&] {
        juce::Image image (juce::Image::ARGB, main.getWidth(), main.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Paints the whole component whatever the timer has marked. A pixel that changes outside
        // the marked areas therefore shows up here, while on a real screen it would keep its old
        // colour until something else repainted it.
        main.paintEntireComponent (g, true);
        return image;
    };
    const auto before = snapshot();
    for (int tick = 0; tick < 20; ++tick)
        main.timerCallback();
    const auto after = snapshot();
    const auto layout = tc::windowLayout ((float) main.getWidth(), (float) main.getHeight(), false);
    // The repaint area of the text follows from the wider of the two lines, so both are measured
    // in the current language.
    const float widest = std::max (tc::space::textWidth (tc::space::font (22.0f), tc::tr ("DROP A TRACK OR ACAPELLA INTO THE ZOVO CORE")),
                                   tc::space::textWidth (tc::space::font (14.0f),
                                                         tc::tr ("or click to open a file  -  a folder or several: BATCH  -  WAV  "
                                                                 "AIFF  FLAC  MP3")));
    const auto [rings, lines] = tc::coreRepaint (layout.screen, widest);
    int changed = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
            {
                ++changed;
                // The pixel's centre is tested, and the areas are widened by 1 px so that soft
                // edges on their border don't count as strays.
                const juce::Point<float> p ((float) x + 0.5f, (float) y + 0.5f);
                ASSERT_TRUE (rings.expanded (1.0f).contains (p) || lines.expanded (1.0f).contains (p)) << x << ", " << y;
            }
    // Without this check, a pulse that never moved would pass as well.
    EXPECT_GT (changed, 0);
}

TEST (MainComponent, LanguageChangesCaptionsAndStatus)
{
    Window w;
    auto& main = *w.main;
    tc::setCurrentLanguage (1);
    // Setting the language doesn't touch components that exist already; this call gives the
    // buttons and the status their new texts.
    main.applyLanguage();
    EXPECT_NE (button (main, tc::tr ("OPEN")), nullptr);
    EXPECT_EQ (main.getStatusText(), tc::tr ("Drop a track or an acapella."));
    // Comparing with tr() alone would pass with an untranslated text too.
    EXPECT_NE (main.getStatusText(), "Drop a track or an acapella.");
    // Back to English for the tests that follow, and at the same time the check that a change
    // works in both directions.
    tc::setCurrentLanguage (0);
    main.applyLanguage();
    EXPECT_NE (button (main, "OPEN"), nullptr);
}

} // namespace
