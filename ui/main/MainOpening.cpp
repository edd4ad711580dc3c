// Opening a track: drops, the chooser, the analysis worker and the hand-over.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "analysis/audio/AudioFormats.h"
#include "platform/FileChooser.h"
#include "platform/RegularFile.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/TrackSetup.h"
#include "ui/wave/WaveBands.h"
#include "ui/main/WindowLayout.h"

namespace tc
{
namespace
{
/** The chooser's patterns: every registered extension once (case ignored), as "*.ext". */
juce::String chooserPatterns()
{
    // Builds the list in the order the formats are registered; contains is told to ignore case, so
    // "wav", ".wav" and ".WAV" give the single pattern "*.wav".
    juce::StringArray patterns;
    for (int i = 0; i < formats().getNumKnownFormats(); ++i)
        for (auto ext : formats().getKnownFormat (i)->getFileExtensions())
        {
            ext = ext.trim();
            if (ext.isEmpty())
                continue;
            // Extensions may come with or without their dot, and either form must end up with
            // exactly one.
            const auto pattern = ext.startsWithChar ('.') ? "*" + ext : "*." + ext;
            if (! patterns.contains (pattern, true))
                patterns.add (pattern);
        }
    return patterns.joinIntoString (";");
}
} // namespace

// One usable item is enough to accept the whole drag. The others come along with it, and openPaths
// passes them on unfiltered.
bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const juce::File f (path);
        if (f.isDirectory() || formats().findFormatForFileExtension (f.getFileExtension()) != nullptr)
            return true;
    }
    return false;
}

void MainComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHighlight = true;
    repaint();
}

void MainComponent::fileDragExit (const juce::StringArray&)
{
    dragHighlight = false;
    repaint();
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared here as well as in fileDragExit, so the highlight goes out whichever way the drag
    // ends.
    dragHighlight = false;
    openPaths (files);
    repaint();
}

// Drops and the chooser both end here. One path that is not a folder is opened in this window; one
// folder, or two paths and more, goes to the batch; an empty list does nothing.
void MainComponent::openPaths (const juce::StringArray& paths)
{
    if (paths.size() == 1 && ! juce::File (paths[0]).isDirectory())
        openFile (juce::File (paths[0]));
    else if (! paths.isEmpty())
        openBatch (paths);
}

void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (clickOpensChooser (e.position, screenArea, track.isOpen(), analysisJob != nullptr))
        chooseFile();
}

void MainComponent::chooseFile()
{
    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::canSelectDirectories
                            | juce::FileBrowserComponent::canSelectMultipleItems;
    // Held as a member because launchAsync returns at once, and the chooser has to live until its
    // callback has run.
    fileChooser = std::make_unique<juce::FileChooser> (tr ("Open a track or an acapella (or several, or a folder)"),
                                                       juce::File(), chooserPatterns(),
                                                       platform::systemChooserServes (chooserFlags));
    // The answer may come after the window has gone, so the callback holds a SafePointer and
    // checks it first.
    fileChooser->launchAsync (chooserFlags, [safe = SafePointer (this)] (const juce::FileChooser& chooser) {
        if (safe == nullptr)
            return;
        // A cancelled chooser gives no results, and openPaths ignores the empty list.
        juce::StringArray paths;
        for (const auto& f : chooser.getResults())
            paths.add (f.getFullPathName());
        safe->openPaths (paths);
    });
}

void MainComponent::openFile (const juce::File& file)
{
    // One analysis at a time: a file that arrives while another is being read is dropped, not
    // queued.
    if (analysisJob != nullptr)
        return;

    // A FIFO or a device would block the reader for ever; a folder is for the batch.
    if (! platform::isRegularFile (file))
    {
        // Nothing has been stopped or hidden yet, so an installed track goes on as before; its
        // name goes into the message as the one that stays.
        const auto* open = track.installed();
        show (openFailure (file.getFileName(), tr ("Tactora can't read this file."),
                           open != nullptr ? open->file.getFileName() : juce::String(),
                           [this] (const juce::String& t) { return statusFits (t); }));
        return;
    }

    // Only playback stops here. The old track stays installed until handOver succeeds in replacing
    // it.
    player.stop();
    vocalNotice.setVisible (false);

    hyperspace.setBounds (currentLayout().overlay);
    hyperspace.fileName = file.getFileName();
    hyperspace.progress = 0.0;
    hyperspace.stage = tr ("Reading");
    hyperspace.setVisible (true);
    hyperspace.toFront (false);
    hyperspace.startTimerHz (Hyperspace::ticksPerSecond);
    setStatus (tr ("Listening to %1", file.getFileName()), space::colours::dim);

    using AnalysisJob = Job<AnalysisResult>;
    // The first function captures a copy of the file and nothing of the window, and reaches the
    // job only through its control, for progress and for the question whether to go on. The second
    // works on the window's members.
    analysisJob = std::make_unique<AnalysisJob> (
        [file] (AnalysisJob::Control& c) {
            return analyseForWindow (
                file, [&c] (double fraction, const juce::String& label) { return c.progress (fraction, label); },
                [&c] { return c.keepGoing(); });
        },
        [this] (AnalysisResult result) {
            // Clearing the job is what lets openFile accept a file again. The overlay goes down
            // before the hand-over, so it is gone even if handOver returns early.
            analysisJob.reset();
            hyperspace.stopTimer();
            hyperspace.setVisible (false);
            handOver (std::move (result));
        },
        "Reading");
    analysisJob->start();
}

void MainComponent::handOver (AnalysisResult result)
{
    if (result.analysis == nullptr)
        return;
    // A failure keeps the installed track, its player source and its view as they were:
    // the status names both files, as the title still shows the one that stays.
    const auto name = result.analysis->file.getFileName();
    const auto* before = track.installed();
    const auto stays = before != nullptr ? before->file.getFileName() : juce::String();
    // The result is moved away here, so both names were copied beforehand; the failure message
    // still needs them.
    if (const auto installed = track.install (std::move (result)); installed.failed())
    {
        show (openFailure (name, installed.getErrorMessage(), stays, [this] (const juce::String& t) { return statusFits (t); }));
        return;
    }

    const auto& analysis = *track.installed();
    const double duration = track.duration();
    player.metronomeOn = metronomeSwitch.getToggleState();

    // The view gets a pointer to the player's grid, so that grid must live as long as the view
    // uses it.
    zovoView.setData (&player.grid, track.getBands(), duration, false);
    zovoView.setVisible (true);
    overview.bands = track.getBands();
    overview.setVisible (true);
    // The blend is reset before the first range is set, because that range is in display positions
    // and the morph below starts from 0.
    zovoView.mapping.blend = 0.0;
    zovoView.repaint();
    if (const auto range = firstView (player.grid))
        zovoView.setVisibleDisplayRange (range->first, range->second);
    else
        zovoView.showWhole();

    const bool speech = analysis.grid.kind == Grid::speech;
    // The timer reads these three on its next ticks. For speech both ends are 0, so the picture
    // never morphs; otherwise it goes from 0 to 1.
    morphFrom = 0.0;
    morphTo = speech ? 0.0 : 1.0;
    morphStart = now() + 250.0;

    // The keys only show the state chosen above; without dontSendNotification, setting them could
    // act like a click.
    originalButton.setToggleState (speech, juce::dontSendNotification);
    warpedButton.setToggleState (! speech, juce::dontSendNotification);
    warpedButton.setEnabled (! speech);

    vocalNotice.setVisible (analysis.grid.kind != Grid::fullTrack);
    if (vocalNotice.isVisible())
        vocalNotice.toFront (false);

    refreshReadouts();
    refreshLaunchKeys();
    showAnalysisStatus();
    // Needed though the size is unchanged: the track's keys and the meter caption depend on an
    // installed track.
    resized();
    repaint();
}

void MainComponent::showAnalysisStatus()
{
    if (const auto* a = track.installed())
    {
        const auto status = analysisStatus (a->grid);
        setStatus (status.text, status.colour);
    }
}

} // namespace tc
