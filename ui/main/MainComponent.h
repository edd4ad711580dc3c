#pragma once

#include "services/AudioOutput.h"
#include "services/LivelinkPlacement.h"
#include "services/Worker.h"
#include "space/GearButton.h"
#include "space/LookAndFeel.h"
#include "batch/AudioFiles.h"
#include "batch/window/BatchWindow.h"
#include "livelink/Request.h"
#include "livelink/SendDecisions.h"
#include "ui/main/Readouts.h"
#include "ui/notices/Hyperspace.h"
#include "ui/notices/UpdateNotice.h"
#include "ui/notices/VocalNotice.h"
#include "ui/playback/Player.h"
#include "ui/warp/Overview.h"
#include "ui/warp/ZovoView.h"
#include "writers/ClipSpec.h"
#include "writers/ExportNaming.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tc
{

struct Analysis;
struct AnalysisResult;
struct Grid;
class BatchPanel;
struct WaveBands;
struct WindowLayout;

/** The main window's content: one track opened from a drop, the chooser or the command
    line, analysed on a worker behind the overlay, then shown in the warp view and played
    with the metronome. The application makes exactly one.

    Threads: everything here runs on the message thread, except the analysis worker, which
    touches only progressFraction (atomic) and, under analysisLock, progressText and the
    pending result; the Live probe, which writes only liveState (atomic); the sends to
    Live, which touch only their own copy of the analysis and hand back through the
    message thread; the export and save workers, which write only exportProgress and
    saveProgress (atomics) and hand their results back through the message thread; and
    the audio and read-ahead threads, which reach only the player. */
class MainComponent : public juce::Component,
                      public juce::FileDragAndDropTarget,
                      public juce::Timer,
                      public juce::AsyncUpdater
{
public:
    /** Reads the settings (language, waveform style, levels), opens the audio device on
        the default output (going on without one), builds the children and starts the
        30 Hz timer. Never fails. */
    MainComponent();

    /** Stops the timer, then the analysis, export and save workers, the Live probe and
        any send to Live (each sees the request within its wait; none is killed; a stopped
        export or save posts nothing), closes its dialogs, then the audio; saves pending
        settings; resets the look. */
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
    /** The hand-over: installs what the analysis worker published. */
    void handleAsyncUpdate() override;

    /** A level setting as a number in [0, 1], or fallback when it isn't one. */
    static double savedLevel (const juce::PropertySet& settings, juce::StringRef key, double fallback);

    /** The status line's one writer; repaints. */
    void setStatus (const juce::String& text, juce::Colour colour);

    /** Every caption, tooltip and the status line in the current language; then
        onLanguageApplied. */
    void applyLanguage();

    /** Starts analysing one file and returns at once; ignored while an analysis runs. What
        is not a regular file is refused in the status line at once. Failures show in the
        status line, never to the caller. */
    void openFile (const juce::File& file);

    /** The asynchronous open chooser (OPEN, a click on the empty screen). */
    void chooseFile();

    /** Installs a result as the hand-over does: an unusable analysis, or one without a
        reader, only writes its error and keeps the track there was. */
    void handOver (AnalysisResult result);

    /** The status line for the installed analysis; nothing without one. */
    void showAnalysisStatus();

    /** True when the text shows whole in the status line. */
    bool statusFits (const juce::String& text) const;

    /** PLAY and Space: pause while playing; else play, from the start when at the end. */
    void togglePlay();

    /** CLEAR: takes the track out of the window (nothing on disk is touched) and shows the
        empty screen. Nothing without a track or while an analysis runs. */
    void clearTrack();

    /** Opens the settings dialog over this window, or brings the open one forward. Its
        changes reach this window at once: language, waveform, placement, CHECK NOW. */
    void showSettings();

    /** Asks before quitting while the batch holds tracks ("Quit Tactora?"), over the batch
        window brought forward; QUIT TACTORA calls `quit`. With no batch, or an empty one, it
        calls `quit` at once; a request while the question is open is dropped. */
    void quitAsking (std::function<void()> quit);

    /** Several paths or a folder: gathers their audio files on a short-lived thread, then
        opens a single file here (while no batch window exists) or hands them to the batch. */
    void openBatch (const juce::StringArray& paths);

    /** Hands files to the batch, creating its window on the first batch, and counts the
        batch in the status line. */
    void showBatch (const std::vector<juce::File>& files, int leftOut);

    /** Brings the batch window back, un-minimised; nothing without one. */
    void showBatchWindow();

    /** Starts the update check; a manual one (CHECK NOW) also answers when nothing is newer
        or the server can't be reached. A newer release shows in the update notice. */
    void checkForUpdates (bool manual);

    /** The batch's side of an edit of the open track: the batch entries of the same file
        take the grid. applyGrid calls it; nothing without a batch window. */
    void applyGridToBatch (const Grid& grid);

    /** SEND TO ABLETON: asks the script "hello" (the window waits, at most about 5 s),
        then shows Live's refusal, the not-listening box or the install question,
        reinstalls a script of another version, asks about the meter, or sends. Nothing
        without a track. */
    void sendToAbleton();

    /** Where a send puts the clip: the settings "clipStart" and "sendTo", read each time. */
    livelink::Placement livePlacement() const;

    /** Shows "Sending to Live..." and sends `analysis` on a worker of its own; Live's
        answer comes back to the status line. songMeter 0 sends unwarped (speech), else the
        song's 3 or 4; setMeter 3 or 4 switches the Live Set, 0 leaves it. */
    void startSend (std::shared_ptr<const Analysis> analysis, MarkerSpacing spacing, int songMeter, int setMeter,
                    livelink::Placement placement);

    /** The meter question as a modal alert; `answer` gets 1 (button1, Return), 2
        (button2) or 0 (button3, Escape), or is never called when no window opens. */
    void askMeter (const livelink::MeterAsk& ask, std::function<void (int)> answer);

    // Editing the open track's grid (message thread). Every change ends in commitGrid,
    // which records one undo step and installs the grid through applyGrid.

    /** Records before -> after as one undo step and installs `after`; an edit that changes
        nothing that counts (beats, the 1, the meter, the set 1s) records and installs
        nothing. */
    void commitGrid (const Grid& before, const Grid& after);

    /** Installs a grid everywhere it shows: the analysis, the player's copy (not for
        speech), the warp view (keeping its view) and the overview, the readouts. Nothing
        without an analysis. */
    void applyGrid (const Grid& grid);

    /** One step back, or forward for redo, saying so in the status line. Nothing at all
        without a track or while a marker is pressed. */
    void undoOrRedo (bool redo);

    /** The warp view's marker callback: an update while dragging (the player follows at
        once, no undo step), the drop (snap, settle, one undo step, status) or Escape (the
        grid from before the drag, no step). */
    void markerMoved (int index, double seconds, ZovoView::MovePhase phase, bool freely);

    /** THE 1 EARLIER (-1) or LATER (+1). */
    void shiftOne (int direction);

    /** The marker menu of a beat at the mouse. */
    void showMarkerMenu (int index);

    /** Puts a marker back (-1: all of them). */
    void putBack (int index);

    /** Takes a set 1 out (-1: all of them). */
    void takeOneOut (int index);

    /** THE 1 IS HERE FROM NOW ON at a beat. */
    void setOneHere (int index);

    /** 4/4 <-> 3/4. */
    void toggleMeter();

    /** Chooses the warp-marker spacing for Live, remembers it ("markers") and says what it
        gives for the open track. */
    void setMarkerSpacing (MarkerSpacing spacing);

    /** The ZOVO MARKERS FOR LIVE menu. */
    void showMarkersMenu();

    /** NEXT: seeks to the next spot to check and shows it. */
    void showNextCheck();

    // SAVE LIVE SET and EXPORT AUDIO (message thread). Each works on its own copy of the
    // installed analysis: edits made meanwhile don't reach a save or export under way.

    /** SAVE LIVE SET: for a song in 3 asks first in which meter, then saveLiveSetAs.
        Nothing without a track or while a save runs. */
    void saveLiveSet();

    /** The save chooser, proposing the track's name then " [Tactora].als" in the export
        folder; the chosen set (".als" appended when missing, asking before it replaces a
        file the chooser didn't ask about) is written on a worker with its progress in the
        status line, then shown in the file manager. A cancelled chooser or question
        changes nothing. */
    void saveLiveSetAs (std::shared_ptr<const Analysis> analysis, MarkerSpacing spacing, int meter,
                        bool clipStartsOnTheOne);

    /** EXPORT AUDIO: opens the export dialog, or brings the open one forward; refuses a
        speech in the status line. Nothing without a track or while an export runs. */
    void showExport();

    /** Renders `analysis` to `target` on the export worker; the timer shows the progress and
        the result comes to the status line, the file shown in the file manager. Nothing
        without an analysis or while an export runs. */
    void startExport (std::shared_ptr<const Analysis> analysis, const juce::File& target, audioexport::Format format,
                      double tempo, bool keepIntro, int meter);

    /** Set by tests: the save chooser comes here instead of onto the screen, with the
        proposed file and where the choice goes (an empty File for a cancel). */
    std::function<void (const juce::File&, std::function<void (const juce::File&)>)> saveChooserShown;

    /** Called last by applyLanguage; the application sets it. */
    std::function<void()> onLanguageApplied;

    /** The port of the Live script on 127.0.0.1; tests point it at a stand-in. */
    std::atomic<int> livePort { livelink::scriptPort };

    /** Set by tests: the window's boxes and questions (the Live link's, the save's) come
        here instead of onto the screen, with the function their answer goes to (empty for
        a box that asks nothing). */
    std::function<void (const livelink::Box&, std::function<void (int)>)> liveBoxShown;

    /** The clock of the ORIGINAL/WARPED morph, in milliseconds; tests set their own. */
    std::function<double()> now;

    // Read by the application, tests and the gallery.
    const juce::String& getStatusText() const noexcept { return statusText; }
    juce::Colour getStatusColour() const noexcept { return statusColour; }
    bool isAnalysing() const noexcept { return analysisThread != nullptr; }
    /** 0 not probed yet, 1 the Live script answers, -1 it doesn't. */
    int getLiveState() const noexcept { return liveState.load(); }
    const Analysis* installedAnalysis() const noexcept { return analysis.get(); }
    Player& getPlayer() noexcept { return player; }
    ZovoView& getView() noexcept { return zovoView; }
    Overview& getOverview() noexcept { return overview; }
    const juce::UndoManager& getUndoManager() const noexcept { return undoManager; }
    MarkerSpacing getMarkerSpacing() const noexcept { return markerSpacing; }
    const FlightData& getFlightData() const noexcept { return flightDataShown; }
    Hyperspace& getOverlay() noexcept { return hyperspace; }
    /** Whether an audio device opened. */
    bool hasAudioDevice() const;
    BatchWindow* getBatchWindow() const noexcept { return batchWindow.getComponent(); }
    BatchPanel* getBatchPanel() const noexcept;
    bool isQuitQuestionOpen() const noexcept { return quitQuestionOpen; }
    UpdateNotice& getUpdateNotice() noexcept { return updateNotice; }
    VocalNotice& getVocalNotice() noexcept { return vocalNotice; }
    juce::Component* getExportDialog() const noexcept { return exportDialog.getComponent(); }
    juce::Component* getSettingsDialog() const noexcept { return settingsDialog.getComponent(); }
    bool isExporting() const noexcept { return exportThread != nullptr; }
    bool isSaving() const noexcept { return saveThread != nullptr; }

private:
    void startMorph (double to);
    /** The batch window and its panel, wired to this window and sized to its screen. */
    void createBatchWindow();
    /** The hand-over's takeover of the edits a warped batch entry holds for the new track. */
    void takeBatchEdits();
    /** The batch's track count, read under its lock; 0 without a batch. */
    int batchTrackCount() const;
    void setBlendKeepingCentre (double blend);
    WindowLayout currentLayout() const;
    void paintBackground (juce::Graphics& g);
    void paintHeader (juce::Graphics& g);
    void paintEmptyScreen (juce::Graphics& g);
    void paintBay (juce::Graphics& g);
    void paintPlayingRings (juce::Graphics& g);
    void paintMusicLabel (juce::Graphics& g);
    void paintFlightData (juce::Graphics& g);
    void paintZovoDrive (juce::Graphics& g);
    void repaintArea (juce::Rectangle<float> area);
    bool editing() const;
    double trackDuration() const;
    void refreshReadouts();
    void liveProbe (juce::Thread& thread, juce::Component::SafePointer<MainComponent> self);
    void sendFinished (juce::Thread* job, const livelink::Reply& reply, int songMeter,
                       std::shared_ptr<const Analysis> sent);
    void showLiveBox (const livelink::Box& box, std::function<void (int)> answer);
    void exportConfirmed (std::shared_ptr<const Analysis> copy, audioexport::Format format, double tempo,
                          bool keepIntro, int meter);
    void exportDone (const juce::String& error, const juce::File& target, double tempo);
    void saveChosen (std::shared_ptr<const Analysis> copy, const juce::File& chosen, MarkerSpacing spacing, int meter,
                     bool clipStartsOnTheOne);
    void startSave (std::shared_ptr<const Analysis> copy, const juce::File& set, MarkerSpacing spacing, int meter,
                    bool clipStartsOnTheOne);
    void saveDone (const juce::String& error, const juce::File& set, int oddBars);

    UpdateNotice updateNotice;

    // Painted areas, set by resized.
    juce::Rectangle<float> flightDataArea, zovoDriveArea, launchArea, screenArea, headerArea, bayArea;

    space::LookAndFeel lookAndFeel;
    juce::Image backgroundCache;
    // FLIGHT DATA as painted: computed when the grid, the spacing or the language changes.
    FlightData flightDataShown;

    // The audio chain. The audio thread reaches the player through sourcePlayer.
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    Player player;
    std::unique_ptr<AudioOutput> audioOutput;
    // The open settings dialog window; null once it is closed.
    juce::Component::SafePointer<juce::Component> settingsDialog;

    space::GearButton settingsButton { "SETTINGS" };

    // The installed track (message thread).
    std::unique_ptr<Analysis> analysis;
    std::unique_ptr<WaveBands> bands;
    // A reader of the installed track of its own, for snapping dropped markers: a drop
    // never opens the file again (opening can decode a whole file).
    std::unique_ptr<juce::AudioFormatReader> snapReader;

    // What the analysis worker publishes, guarded by analysisLock.
    std::unique_ptr<WaveBands> pendingBands;
    juce::CriticalSection analysisLock;
    std::unique_ptr<Analysis> pendingAnalysis;
    std::unique_ptr<juce::AudioFormatReader> pendingReader;
    std::unique_ptr<juce::AudioFormatReader> pendingSnapReader;
    juce::String progressText;

    // Non-null while an analysis runs; only the hand-over and the destructor end it.
    std::unique_ptr<Worker> analysisThread;
    std::atomic<double> progressFraction { 0.0 };

    ZovoView zovoView;
    Overview overview;
    Hyperspace hyperspace;

    juce::TextButton openButton { "OPEN" };
    juce::TextButton playButton { "PLAY" };
    juce::TooltipWindow tooltipWindow { this };
    juce::TextButton originalButton { "ORIGINAL" };
    juce::TextButton warpedButton { "WARPED" };
    juce::ToggleButton metronomeSwitch { "METRONOME" };
    juce::Slider metronomeLevelSlider, musicLevelSlider;
    juce::Rectangle<float> musicLabelArea;
    juce::TextButton sendButton { "SEND TO ABLETON" };
    juce::TextButton saveLiveSetButton { "SAVE LIVE SET" };
    juce::TextButton exportAudioButton { "EXPORT AUDIO" };
    // Under the screen, beside the overview strip.
    juce::TextButton zoomOutButton { "-" }, zoomInButton { "+" }, fitButton { "FIT" };
    juce::TextButton clearButton { "CLEAR" }, batchButton { "BATCH" };
    // At the ends of FLIGHT DATA's rows.
    juce::TextButton nextButton { "NEXT" }, markersButton { "BEAT" }, meterButton { "4/4" };
    VocalNotice vocalNotice;

    bool quitQuestionOpen = false;
    MarkerSpacing markerSpacing = MarkerSpacing::everyBeat;
    // The open export dialog window; null once it is closed.
    juce::Component::SafePointer<juce::Component> exportDialog;

    // The batch window, once opened; both become null when it is closed.
    juce::Component::SafePointer<BatchWindow> batchWindow;
    juce::Component::SafePointer<BatchPanel> batchPanel;
    // Folder walks for the batch; none outlives this window.
    batch::Gathering batchGathering;

    // The export: non-null from the start of an export until its result is handled. The
    // worker writes only exportProgress; the rest is the message thread's, set before it
    // starts.
    std::unique_ptr<Worker> exportThread;
    std::atomic<double> exportProgress { 0.0 };
    double exportBpm = 0.0;
    int exportIntroBars = 0;
    int exportMeter = 4;
    std::vector<std::pair<juce::int64, int>> exportOddBars;

    // The save's WAV copy and Live Set, written on a worker of their own: a long track's
    // copy would hold the window for seconds. The worker writes only saveProgress.
    std::atomic<double> saveProgress { 0.0 };
    std::unique_ptr<Worker> saveThread;

    // The grid history of the open track: JUCE's defaults keep the newest 3000 edits.
    juce::UndoManager undoManager;
    Grid gridBeforeDrag;
    bool dragGridSaved = false;

    juce::String statusText;
    juce::Colour statusColour { 0xFF8F939A };

    // 0 not probed yet, 1 the Live script answers, -1 it doesn't; written by the probe only.
    std::atomic<int> liveState { 0 };
    std::unique_ptr<Worker> probeThread;
    // Sends to Live under way, one worker each; a send's result removes its worker.
    std::vector<std::unique_ptr<Worker>> sendThreads;

    std::unique_ptr<juce::FileChooser> fileChooser;

    // The morph: blend moves from morphFrom to morphTo, starting at morphStart (ms of now()).
    double morphTo = 1.0;
    double morphStart = 0.0;
    double morphFrom = 0.0;

    double animTime = 0.0;
    bool dragHighlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tc
