#pragma once

#include "services/AudioOutput.h"
#include "services/Job.h"
#include "space/GearButton.h"
#include "space/LookAndFeel.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/BatchLink.h"
#include "ui/main/LiveSender.h"
#include "ui/main/OpenTrack.h"
#include "ui/main/Readouts.h"
#include "ui/main/SaveAndExport.h"
#include "ui/main/TimerRepaints.h"
#include "ui/main/WindowAccess.h"
#include "ui/main/WindowBoxes.h"
#include "ui/notices/Hyperspace.h"
#include "ui/notices/UpdateNotice.h"
#include "ui/notices/VocalNotice.h"
#include "ui/playback/Player.h"
#include "ui/playback/SilentOutput.h"
#include "ui/warp/Overview.h"
#include "ui/warp/ZovoView.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tc
{

struct WindowLayout;

/** The main window's content: one track opened from a drop, the chooser or the command
    line, analysed on a job behind the overlay, then shown in the warp view and played with
    the metronome. It lays out, paints and wires its parts: the open track (OpenTrack), the
    send to Live (LiveSender), SAVE LIVE SET and EXPORT AUDIO (SaveAndExport), the batch
    (BatchLink). The application makes exactly one. */
class MainComponent : public juce::Component,
                      public juce::FileDragAndDropTarget,
                      public juce::Timer
{
public:
    /** Reads the settings (language, waveform style, levels), opens the audio device on
        the default output (going on without one), builds the children and starts the
        30 Hz timer. Never fails. */
    MainComponent();

    /** Stops the timer, then the analysis, the export and the save, the Live probe and any
        send (each sees the request within its wait; none is killed; a stopped job reports
        nothing), closes its dialogs, then the audio; saves pending settings; resets the look. */
    ~MainComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    /** The status line's one writer; repaints. */
    void setStatus (const juce::String& text, juce::Colour colour);
    /** True when the text shows whole in the status line. */
    bool statusFits (const juce::String& text) const;
    /** Every caption, tooltip and the status line in the current language; then onLanguageApplied. */
    void applyLanguage();

    /** Starts analysing one file and returns at once; ignored while an analysis runs. What
        is not a regular file is refused in the status line at once. */
    void openFile (const juce::File& file);
    /** As a drop of these paths: one file opens here, a folder or several go to the batch. */
    void openPaths (const juce::StringArray& paths);
    /** The asynchronous open chooser (OPEN, a click on the empty screen). */
    void chooseFile();
    /** Installs a result as the hand-over does: an unusable analysis, or one without a
        reader, only writes its error and keeps the track there was. */
    void handOver (AnalysisResult result);
    /** The status line for the installed analysis; nothing without one. */
    void showAnalysisStatus();

    /** PLAY and Space: pause while playing; else play, from the start when at the end. */
    void togglePlay();
    /** CLEAR: takes the track out of the window (nothing on disk is touched). Nothing
        without a track or while an analysis runs. */
    void clearTrack();
    /** The settings dialog over this window, or the open one brought forward. */
    void showSettings();
    /** The update check; a manual one (CHECK NOW) also answers when nothing is newer. */
    void checkForUpdates (bool manual);

    // The open track's commands, as the keys, buttons and menus give them: the track
    // decides, the window shows the status. Nothing while a marker is pressed.
    void commitGrid (const Grid& before, const Grid& after) { track.commitGrid (before, after); }
    void applyGrid (const Grid& grid) { track.applyGrid (grid); }
    void undoOrRedo (bool redo);
    void markerMoved (int index, double seconds, ZovoView::MovePhase phase, bool freely);
    void shiftOne (int direction), showMarkerMenu (int index);
    void putBack (int index), takeOneOut (int index), setOneHere (int index), toggleMeter();
    /** Chooses the marker spacing for Live, remembers it ("markers") and says what it gives. */
    void setMarkerSpacing (MarkerSpacing spacing);
    void showMarkersMenu();
    /** NEXT: seeks to the next spot to check and shows it. */
    void showNextCheck();

    // What the parts do, as the buttons and the application reach them.
    void sendToAbleton() { sender->sendToAbleton(); }
    void saveLiveSet() { saving->saveLiveSet(); }
    void showExport() { saving->showExport(); }
    void openBatch (const juce::StringArray& paths) { batch->open (paths); }
    void showBatch (const std::vector<juce::File>& files, int leftOut) { batch->show (files, leftOut); }
    void showBatchWindow() { batch->showWindow(); }
    void quitAsking (std::function<void()> quit) { batch->quitAsking (std::move (quit)); }
    void askMeter (const livelink::MeterAsk& ask, std::function<void (int)> answer) { boxes.askMeter (ask, std::move (answer)); }

    /** Called last by applyLanguage; the application sets it. */
    std::function<void()> onLanguageApplied;
    /** The clock of the ORIGINAL/WARPED morph, in milliseconds; tests set their own. */
    std::function<double()> now;

    // Read by the application, tests and the gallery.
    const juce::String& getStatusText() const noexcept { return statusText; }
    juce::Colour getStatusColour() const noexcept { return statusColour; }
    bool isAnalysing() const noexcept { return analysisJob != nullptr; }
    const Analysis* installedAnalysis() const noexcept { return track.installed(); }
    OpenTrack& getTrack() noexcept { return track; }
    Player& getPlayer() noexcept { return player; }
    ZovoView& getView() noexcept { return zovoView; }
    Overview& getOverview() noexcept { return overview; }
    Hyperspace& getOverlay() noexcept { return hyperspace; }
    UpdateNotice& getUpdateNotice() noexcept { return updateNotice; }
    VocalNotice& getVocalNotice() noexcept { return vocalNotice; }
    const juce::UndoManager& getUndoManager() const noexcept { return track.history(); }
    MarkerSpacing getMarkerSpacing() const noexcept { return markerSpacing; }
    const FlightData& getFlightData() const noexcept { return flightDataShown; }
    bool hasAudioDevice() const;
    SilentOutput& getSilentOutput() noexcept { return *silentOutput; }
    WindowBoxes& getBoxes() noexcept { return boxes; }
    LiveSender& getSender() noexcept { return *sender; }
    /** 0 not probed yet, 1 the Live script answers, -1 it doesn't. */
    int getLiveState() const noexcept { return sender != nullptr ? sender->liveState() : 0; }
    SaveAndExport& getSaveAndExport() noexcept { return *saving; }
    bool isExporting() const noexcept { return saving != nullptr && saving->isExporting(); }
    bool isSaving() const noexcept { return saving != nullptr && saving->isSaving(); }
    juce::Component* getExportDialog() const noexcept { return saving != nullptr ? saving->exportDialog() : nullptr; }
    juce::Component* getSettingsDialog() const noexcept { return settingsDialog.getComponent(); }
    BatchWindow* getBatchWindow() const noexcept { return batch != nullptr ? batch->getWindow() : nullptr; }
    BatchPanel* getBatchPanel() const noexcept { return batch != nullptr ? batch->getPanel() : nullptr; }
    bool isQuitQuestionOpen() const noexcept { return batch != nullptr && batch->isQuitQuestionOpen(); }

private:
    void wireChildren(), trackShown (bool keepView);
    bool editing() const;
    void show (const std::optional<StatusLine>& status);
    void refreshReadouts(), refreshLaunchKeys();
    void startMorph (double to), setBlendKeepingCentre (double blend);
    WindowLayout currentLayout() const;
    void repaintArea (juce::Rectangle<float> area);
    void paintHeader (juce::Graphics&), paintEmptyScreen (juce::Graphics&), paintBay (juce::Graphics&);
    void paintPlayingRings (juce::Graphics&), paintMusicLabel (juce::Graphics&), paintFlightData (juce::Graphics&);
    void paintZovoDrive (juce::Graphics&);

    space::LookAndFeel lookAndFeel;

    // --- Reached by the audio device's and the read-ahead threads as well: the player,
    // through sourcePlayer (the player guards what it shares with them).
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    Player player;

    // --- The message thread's only. The jobs (the analysis here, the probe and the sends
    // in `sender`, the save and the export in `saving`) touch none of it: each keeps its
    // progress itself and hands its result home on the message thread.
    std::unique_ptr<AudioOutput> audioOutput;
    std::unique_ptr<SilentOutput> silentOutput;
    // The open track and the window's parts; `access` is what the parts reach of the window.
    // The parts go in the destructor, in the order of the shut-down.
    OpenTrack track { player };
    WindowAccess access { *this, {}, {}, {}, {} };
    WindowBoxes boxes;
    std::unique_ptr<LiveSender> sender;
    std::unique_ptr<SaveAndExport> saving;
    std::unique_ptr<BatchLink> batch;
    // Non-null while an analysis runs; only its result and the destructor end it.
    std::unique_ptr<Job<AnalysisResult>> analysisJob;

    // Children.
    UpdateNotice updateNotice;
    space::GearButton settingsButton { "SETTINGS" };
    ZovoView zovoView;
    Overview overview;
    Hyperspace hyperspace;
    juce::TextButton openButton { "OPEN" }, playButton { "PLAY" };
    juce::TooltipWindow tooltipWindow { this };
    juce::TextButton originalButton { "ORIGINAL" }, warpedButton { "WARPED" };
    juce::ToggleButton metronomeSwitch { "METRONOME" };
    juce::Slider metronomeLevelSlider, musicLevelSlider;
    juce::TextButton sendButton { "SEND TO ABLETON" }, saveLiveSetButton { "SAVE LIVE SET" };
    juce::TextButton exportAudioButton { "EXPORT AUDIO" };
    // Under the screen, beside the overview strip.
    juce::TextButton zoomOutButton { "-" }, zoomInButton { "+" }, fitButton { "FIT" };
    juce::TextButton clearButton { "CLEAR" }, batchButton { "BATCH" };
    // At the ends of FLIGHT DATA's rows.
    juce::TextButton nextButton { "NEXT" }, markersButton { "BEAT" }, meterButton { "4/4" };
    VocalNotice vocalNotice;
    // The open settings dialog window; null once it is closed.
    juce::Component::SafePointer<juce::Component> settingsDialog;
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Painted areas, set by resized.
    juce::Rectangle<float> flightDataArea, zovoDriveArea, launchArea, screenArea, headerArea, bayArea, musicLabelArea;
    juce::Image backgroundCache;
    // FLIGHT DATA as painted: computed when the grid, the spacing or the language changes.
    FlightData flightDataShown;

    MarkerSpacing markerSpacing = MarkerSpacing::everyBeat;
    juce::String statusText;
    juce::Colour statusColour { 0xFF8F939A };

    TickShown shownAtLastTick; // the timer repaints only what changed since its last tick
    // The morph: blend moves from morphFrom to morphTo, starting at morphStart (ms of now()).
    double morphTo = 1.0, morphStart = 0.0, morphFrom = 0.0;
    double animTime = 0.0;
    bool dragHighlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tc
