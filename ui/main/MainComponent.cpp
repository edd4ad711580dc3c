/*
 * Builds the main window, connects its children and parts, answers keys and takes everything down
 * again. The parts for sending, saving and the batch reach the window through access, a set of
 * functions, and report back through the callbacks set in wireChildren. A click or key runs a
 * handler that changes the player, the track or the view, and the handler then refreshes what is
 * shown. Order matters at both ends: access is filled before the parts are made, the parts exist
 * before they are wired, and the destructor ends jobs and parts before it disconnects the audio.
 */
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "services/Updates.h"
#include "space/Colours.h"
#include "space/WaveStyle.h"
#include "text/Translations.h"
#include "ui/common/KeyNames.h"
#include "ui/common/StatusLine.h"
#include "ui/main/KeyTable.h"
#include "ui/main/TrackSetup.h"
#include "ui/main/WindowLayout.h"
#include "ui/warp/MarkerCommands.h"

namespace tc
{
namespace
{
// Kept untranslated and put through tr at each use, so a change of language can show it anew.
constexpr auto emptyStatus = "Drop a track or an acapella.";

void setCaption (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}
} // namespace

// The clock is a function returning milliseconds, and startMorph reads the time through it. The
// counter has no meaningful zero, so just differences between two readings count.
MainComponent::MainComponent() : now ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    setLookAndFeel (&lookAndFeel);
    // The component's own look reaches its children; the default one reaches windows that aren't
    // among them, such as menus and alerts.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    // The language is set before the first tr below, or the opening status would come out in the
    // wrong one.
    setCurrentLanguage (settings::language());
    wave::chosenStyle = settings::waveformIsRgb() ? 1 : 0;
    markerSpacing = (MarkerSpacing) settings::markerSpacing();
    zovoView.markerSpacing = markerSpacing;
    zovoView.updateLiveExact();

    // Without a sound card the device stays closed and the silent output plays instead;
    // everything else works and the output choice keeps watching for one.
    deviceManager.initialise (0, 2, nullptr, true);
    // Sound is pulled from the far end: the device calls sourcePlayer, which asks player for the
    // next block.
    sourcePlayer.setSource (&player);
    deviceManager.addAudioCallback (&sourcePlayer);
    audioOutput = std::make_unique<AudioOutput> (deviceManager);
    silentOutput = std::make_unique<SilentOutput> (deviceManager, player);

    // These are filled before the parts below are made. LiveSender keeps a reference to access,
    // not a copy, so access has to outlive it.
    access.setStatus = [this] (const juce::String& text, juce::Colour colour) { setStatus (text, colour); };
    access.statusFits = [this] (const juce::String& text) { return statusFits (text); };
    access.track = [this] { return track.installed(); };
    access.markerSpacing = [this] { return markerSpacing; };
    sender = std::make_unique<LiveSender> (access, boxes);
    saving = std::make_unique<SaveAndExport> (access, boxes);
    batch = std::make_unique<BatchLink> (access);
    // Sets callbacks on sender, saving and batch, so it can't move above the lines that make them.
    // refreshLaunchKeys below needs saving as well.
    wireChildren();

    setWantsKeyboardFocus (true);
    refreshLaunchKeys();
    statusText = tr (emptyStatus);
    setSize (1180, 780);
    applyLanguage();
    startTimerHz (30);

    updates::scheduleAutomaticCheck (this, [this] (const updates::Release& release) {
        updateNotice.announce (release);
        resized();
    });
}

// The children and what their clicks, and the parts' reports, lead to.
void MainComponent::wireChildren()
{
    track.onShown = [this] (bool keepView) { trackShown (keepView); };
    // A grid applied to the open track goes on to its batch entry; takeOverEdits below brings
    // edits the other way, out of the batch into an analysis.
    track.onApplied = [this] (const Grid& grid) {
        if (const auto* a = track.installed())
            batch->followEdit (a->file, grid);
    };
    track.onDragged = [this] { overview.repaint(); };
    track.takeOverEdits = [this] (Analysis& a) { batch->takeEditsInto (a); };
    sender->onLiveStateChanged = [this] { repaintArea (launchArea); };
    saving->onBusyChanged = [this] { refreshLaunchKeys(); };
    batch->openFile = [this] (const juce::File& file) { openFile (file); };
    batch->onMarkerSpacing = [this] (MarkerSpacing spacing) { setMarkerSpacing (spacing); };
    batch->onWindowOpened = [this] { resized(); };

    settingsButton.onClick = [this] { showSettings(); };
    addAndMakeVisible (settingsButton);
    // addChildComponent leaves the view and the strip hidden, as there is no track to show yet;
    // clearTrack hides them again.
    addChildComponent (zovoView);
    addChildComponent (overview);
    overview.view = &zovoView;

    // The view and the strip never edit: they ask, and the handlers below edit.
    zovoView.onSeek = [this] (double seconds) { player.seek (seconds); };
    zovoView.onShiftOne = [this] (int direction) { shiftOne (direction); };
    zovoView.onMarkerMoved = [this] (int index, double seconds, ZovoView::MovePhase phase, bool freely) {
        markerMoved (index, seconds, phase, freely);
    };
    zovoView.onMarkerMenu = [this] (int index) { showMarkerMenu (index); };
    // Centres the view on the spot and keeps its width: with 10 to 30 visible, a jump to 50 gives
    // half = 10 and asks for 40 to 60.
    overview.onJump = [this] (double display) {
        const double half = (zovoView.visibleEnd - zovoView.visibleStart) / 2.0;
        zovoView.setVisibleDisplayRange (display - half, display + half);
    };

    openButton.onClick = [this] { chooseFile(); };
    addAndMakeVisible (openButton);

    playButton.setComponentID ("playButton");
    playButton.setColour (juce::TextButton::buttonColourId, space::colours::gold);
    playButton.getProperties().set ("kind", "engage");
    playButton.onClick = [this] { togglePlay(); };
    addAndMakeVisible (playButton);

    for (auto* morph : { &originalButton, &warpedButton })
    {
        morph->setColour (juce::TextButton::buttonColourId, space::amber);
        morph->setClickingTogglesState (true);
        // The shared group id makes the two exclude each other: switching one on switches the
        // other off.
        morph->setRadioGroupId (2001);
        addChildComponent (*morph);
    }
    originalButton.onClick = [this] { startMorph (0.0); };
    warpedButton.onClick = [this] { startMorph (1.0); };
    // WARPED starts out chosen. Without dontSendNotification this could run onClick and begin a
    // morph during construction.
    warpedButton.setToggleState (true, juce::dontSendNotification);

    metronomeSwitch.setComponentID ("metronomeSwitch");
    metronomeSwitch.setClickingTogglesState (true);
    // Sets the switch without running onClick, so player.metronomeOn isn't written here and has to
    // start out true for the two to agree.
    metronomeSwitch.setToggleState (true, juce::dontSendNotification);
    metronomeSwitch.onClick = [this] { player.metronomeOn = metronomeSwitch.getToggleState(); };
    addAndMakeVisible (metronomeSwitch);

    // A row ties a slider to its settings key, its fallback and the player's level. The id serves
    // as both component ID and key, so renaming one loses the stored value.
    const struct
    {
        juce::Slider& slider;
        const char* id;
        double fallback;
        std::atomic<float>& level;
    } levels[] = { { metronomeLevelSlider, "metronomeLevel", settings::defaultMetronomeLevel, player.metronomeLevel },
                   { musicLevelSlider, "musicLevel", settings::defaultMusicLevel, player.musicLevel } };
    for (const auto& l : levels)
    {
        l.slider.setComponentID (l.id);
        l.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        l.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        l.slider.setRange (0.0, 1.0);
        const double value = settings::levelFromText (appSettings().getValue (l.id), l.fallback);
        // The stored value goes in silently and before onValueChange is set, so loading writes
        // nothing back to the settings. That is why the player's level is set by hand on the next
        // line.
        l.slider.setValue (value, juce::dontSendNotification);
        l.level = (float) value;
        // The store saves by itself a moment later: a dragged slider writes many values.
        l.slider.onValueChange = [&slider = l.slider, &level = l.level, key = juce::String (l.id)] {
            // slider and level are bound to the members themselves, not to the table row, which is
            // gone once wireChildren returns. The key is a copy for the same reason.
            level = (float) slider.getValue();
            appSettings().setValue (key, slider.getValue());
        };
        addAndMakeVisible (l.slider);
    }

    sendButton.setColour (juce::TextButton::buttonColourId, space::colours::alert);
    sendButton.getProperties().set ("kind", "launch");
    sendButton.onClick = [this] { sendToAbleton(); };
    addAndMakeVisible (sendButton);

    for (auto* launchKey : { &saveLiveSetButton, &exportAudioButton })
    {
        launchKey->setColour (juce::TextButton::buttonColourId, space::amber);
        addAndMakeVisible (*launchKey);
    }
    saveLiveSetButton.onClick = [this] { saveLiveSet(); };
    exportAudioButton.onClick = [this] { showExport(); };

    // takesFocus tells the keys apart that may take the keyboard. The zoom factor applies to the
    // visible stretch: 2.0 shows twice as much, 0.5 half.
    const struct
    {
        juce::TextButton& button;
        juce::Colour colour;
        bool takesFocus;
        std::function<void()> action;
    } trackKeys[] = {
        { zoomOutButton, space::amber, true, [this] { zovoView.zoomBy (2.0); } },
        { zoomInButton, space::amber, true, [this] { zovoView.zoomBy (0.5); } },
        { fitButton, space::amber, true, [this] { zovoView.showWhole(); } },
        { clearButton, space::colours::alert, true, [this] { clearTrack(); } },
        // Keys that leave the keyboard with the window, so Space and the shortcuts go on working.
        { batchButton, space::amber, false, [this] { showBatchWindow(); } },
        { nextButton, space::colours::orange, false, [this] { showNextCheck(); } },
        { markersButton, space::amber, false, [this] { showMarkersMenu(); } },
        { meterButton, space::amber, false, [this] { toggleMeter(); } },
    };
    for (const auto& k : trackKeys)
    {
        k.button.setColour (juce::TextButton::buttonColourId, k.colour);
        k.button.onClick = k.action;
        if (! k.takesFocus)
        {
            // Both calls are needed: the first keeps the button from taking the focus, the second
            // keeps a click from moving it.
            k.button.setWantsKeyboardFocus (false);
            k.button.setMouseClickGrabsKeyboardFocus (false);
        }
        addChildComponent (k.button);
    }

    addChildComponent (hyperspace);
    vocalNotice.roger.onClick = [this] { vocalNotice.setVisible (false); };
    addChildComponent (vocalNotice);
    updateNotice.onSkip = [] (const updates::Release& release) { updates::skip (release); };
    addChildComponent (updateNotice);
}

MainComponent::~MainComponent()
{
    // No tick may come while the parts below are being taken down.
    stopTimer();

    // The analysis looks at its stop request well within the job's wait; should it still
    // run, the job waits on: a thread is never killed.
    analysisJob.reset();
    hyperspace.stopTimer();
    // A stopped export or save removes what it had begun and reports nothing; the export
    // dialog closes with them.
    saving.reset();
    // The batch window's panel stops the batch's job, waiting for it as long as it takes.
    batch.reset();
    // The probe and every send stop waiting for Live; a send's answer is dropped.
    sender.reset();
    // The pointer is null once the dialog has been closed, and deleting null does nothing.
    delete settingsDialog.getComponent();

    // The silent output plays from player too, so it ends before the audio chain is taken apart.
    silentOutput.reset();
    // Device end first: once the callback is removed the audio thread no longer calls
    // sourcePlayer, and its source can be taken away.
    deviceManager.removeAudioCallback (&sourcePlayer);
    sourcePlayer.setSource (nullptr);
    audioOutput.reset();

    // Writes what the delayed save still holds, such as a level dragged just before closing.
    appSettings().saveIfNeeded();

    // Both calls drop pointers to lookAndFeel, a member that is destroyed right after this body.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MainComponent::setStatus (const juce::String& text, juce::Colour colour)
{
    statusText = text;
    statusColour = colour;
    repaint();
}

// No value leaves the present status standing; it doesn't clear the line.
void MainComponent::show (const std::optional<StatusLine>& status)
{
    if (status)
        setStatus (status->text, status->colour);
}

bool MainComponent::statusFits (const juce::String& text) const
{
    // The tc:: is needed: inside the class the plain name finds this one-argument member and hides
    // the free function. The parts reach this test through access.statusFits.
    return tc::statusFits (text, statusBox (launchArea));
}

void MainComponent::refreshLaunchKeys()
{
    // Has to be called again whenever one of these three facts changes, as the keys don't watch
    // them. saving reports through onBusyChanged, and clearTrack calls it itself.
    const auto keys = launchKeys (track.isOpen(), saving->isSaving(), saving->isExporting());
    sendButton.setEnabled (keys.send);
    saveLiveSetButton.setEnabled (keys.save);
    exportAudioButton.setEnabled (keys.exportAudio);
}

bool MainComponent::hasAudioDevice() const
{
    return deviceManager.getCurrentAudioDevice() != nullptr;
}

// Runs at construction and can run again for another language, so texts that depend on state are
// worked out afresh here: PLAY or PAUSE, the marker spacing and the status.
void MainComponent::applyLanguage()
{
    translateJuceTexts();
    setCaption (openButton, tr ("OPEN"));
    setCaption (playButton, player.transport.isPlaying() ? tr ("PAUSE") : tr ("PLAY"));
    setCaption (fitButton, tr ("FIT"));
    setCaption (clearButton, tr ("CLEAR"));
    setCaption (batchButton, tr ("BATCH"));
    batchButton.setTooltip (tr ("Back to the BATCH window (key: B)"));
    setCaption (originalButton, tr ("ORIGINAL"));
    setCaption (warpedButton, tr ("WARPED"));
    setCaption (metronomeSwitch, tr ("METRONOME"));
    setCaption (sendButton, tr ("SEND TO ABLETON"));
    setCaption (saveLiveSetButton, tr ("SAVE LIVE SET"));
    setCaption (exportAudioButton, tr ("EXPORT AUDIO"));
    exportAudioButton.setTooltip (tr ("For Logic, Cubase and other DAWs: a WAV or AIFF at your tempo, starting on the 1"));
    setCaption (nextButton, tr ("NEXT"));
    nextButton.setTooltip (
        tr ("The next stretch Tactora is least sure of: press PLAY and listen with the METRONOME on (key: N)"));
    setCaption (markersButton, tr (commands::spacingCaption (markerSpacing)));

    meterButton.setTooltip (tr ("Bars of 4 beats (4/4) or of 3 (3/4, a waltz): click to switch when Tactora counted them "
                                "wrong. The 1 moves with it; %1 undoes it.",
                                keys::undo));
    markersButton.setTooltip (tr ("How many warp markers go to Live: every beat, every bar or every 8 bars. Between two "
                                  "markers the music keeps its own timing: fine on a track made on a clock, looser on a "
                                  "live drummer."));

    setCaption (vocalNotice.roger, tr ("ROGER THAT"));
    vocalNotice.repaint();
    updateNotice.applyLanguage();

    zovoView.earlierButton.setTooltip (tr ("Move the 1 a beat earlier, when the high click isn't on the 1"));
    zovoView.laterButton.setTooltip (tr ("Move the 1 a beat later, when the high click isn't on the 1"));

    batch->applyLanguage();

    settingsButton.setTooltip (tr ("Settings: audio output, language, export folder and updates"));
    const auto zoomTip = tr ("Zoom: also the trackpad (pinch), the mouse wheel, or the keys + - 0");
    for (auto* zoom : { &zoomOutButton, &zoomInButton, &fitButton })
        zoom->setTooltip (zoomTip);
    clearButton.setTooltip (tr ("Clear: take this file out of Tactora (nothing is deleted)"));
    metronomeSwitch.setTooltip (tr ("A click on every beat, a higher one on the 1: exactly Tactora's grid"));
    metronomeLevelSlider.setTitle (tr ("METRONOME"));
    musicLevelSlider.setTitle (tr ("MUSIC"));
    metronomeLevelSlider.setTooltip (tr ("How loud the clicks play"));
    musicLevelSlider.setTooltip (tr ("How loud the track plays in Tactora, only for listening: Live and your exports always "
                                     "get it as it is"));

    // A running analysis keeps its own status line. Otherwise the line is made anew in the current
    // language, which replaces whatever message stood there.
    if (analysisJob == nullptr)
    {
        if (track.isOpen())
            showAnalysisStatus();
        else
            setStatus (tr (emptyStatus), space::colours::dim);
    }

    refreshReadouts();
    if (onLanguageApplied)
        onLanguageApplied();
    repaint();
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // The three facts are passed by position: a press under way in the view, a batch window, an
    // open track. Swapping two would still compile. Just KeyCommand::none returns false and lets
    // JUCE offer the key elsewhere; a command that finds nothing to do still uses the key up.
    switch (keyCommand (key, { zovoView.pressInProgress(), getBatchWindow() != nullptr, track.isOpen() }))
    {
        case KeyCommand::none: return false;
        case KeyCommand::settings: showSettings(); break;
        case KeyCommand::cancelDrag: zovoView.cancelPress(); break;
        case KeyCommand::playPause: togglePlay(); break;
        case KeyCommand::undo: undoOrRedo (false); break;
        case KeyCommand::redo: undoOrRedo (true); break;
        case KeyCommand::batchWindow: showBatchWindow(); break;
        case KeyCommand::zoomIn: zovoView.zoomBy (0.5); break;
        case KeyCommand::zoomOut: zovoView.zoomBy (2.0); break;
        case KeyCommand::showWhole: zovoView.showWhole(); break;
        case KeyCommand::nextCheck: showNextCheck(); break;
    }
    return true;
}

void MainComponent::togglePlay()
{
    if (! track.isOpen())
        return;
    auto& transport = player.transport;
    if (transport.isPlaying())
    {
        player.stop();
        return;
    }
    // Within the last 50 ms PLAY starts over: in a track of 180 s, from 179.95 s on. Otherwise it
    // would play a remnant and stop.
    if (player.position() >= transport.getLengthInSeconds() - 0.05)
        player.seek (0.0);
    player.play();
    if (silentOutput->noticeDue())
        setStatus (tr ("No audio output is open: nothing can be heard, but the playhead and the metronome run as if it "
                       "played."),
                   space::colours::gold);
}

void MainComponent::clearTrack()
{
    // Refused while an analysis job exists, whether or not a track is open.
    if (! track.isOpen() || analysisJob != nullptr)
        return;

    track.clear();
    vocalNotice.setVisible (false);

    // The view and the strip hold plain pointers to what they draw, so they are emptied in the
    // same call that clears the track, before the message thread can paint again.
    zovoView.setData (nullptr, nullptr, 0.0, false);
    overview.bands = nullptr;
    zovoView.setVisible (false);
    overview.setVisible (false);

    refreshReadouts();
    // Follows track.clear(), because the keys are decided by whether a track is open.
    refreshLaunchKeys();

    setStatus (tr (emptyStatus), space::colours::dim);
    resized();
    repaint();
}

void MainComponent::startMorph (double to)
{
    // Starts from the blend shown now, not from the opposite end: a click on WARPED at blend 0.4
    // runs from 0.4 to 1.0, so turning round halfway makes no jump.
    morphFrom = zovoView.mapping.blend;
    morphTo = to;
    morphStart = now();
}

} // namespace tc
