// Opening a track: drops, the chooser, the analysis worker and the hand-over.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "analysis/audio/AudioFormats.h"
#include "services/RegularFile.h"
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
    juce::StringArray patterns;
    for (int i = 0; i < formats().getNumKnownFormats(); ++i)
        for (auto ext : formats().getKnownFormat (i)->getFileExtensions())
        {
            ext = ext.trim();
            if (ext.isEmpty())
                continue;
            const auto pattern = ext.startsWithChar ('.') ? "*" + ext : "*." + ext;
            if (! patterns.contains (pattern, true))
                patterns.add (pattern);
        }
    return patterns.joinIntoString (";");
}
} // namespace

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
    dragHighlight = false;
    if (files.size() == 1 && ! juce::File (files[0]).isDirectory())
        openFile (juce::File (files[0]));
    else if (! files.isEmpty())
        openBatch (files);
    else
        repaint();
}

void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (clickOpensChooser (e.position, screenArea, analysis != nullptr, analysisThread != nullptr))
        chooseFile();
}

void MainComponent::chooseFile()
{
    fileChooser = std::make_unique<juce::FileChooser> (tr ("Open a track or an acapella (or several, or a folder)"),
                                                       juce::File(), chooserPatterns(), true);
    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::canSelectDirectories
                     | juce::FileBrowserComponent::canSelectMultipleItems;
    fileChooser->launchAsync (chooserFlags, [safe = SafePointer (this)] (const juce::FileChooser& chooser) {
        if (safe == nullptr)
            return;
        const auto results = chooser.getResults();
        if (results.size() == 1 && ! results[0].isDirectory())
            safe->openFile (results[0]);
        else if (! results.isEmpty())
        {
            juce::StringArray paths;
            for (const auto& f : results)
                paths.add (f.getFullPathName());
            safe->openBatch (paths);
        }
    });
}

void MainComponent::openFile (const juce::File& file)
{
    if (analysisThread != nullptr)
        return;

    // A FIFO or a device would block the reader for ever; a folder is for the batch.
    if (! isRegularFile (file))
    {
        setStatus (tr ("Tactora can't read this file."), space::colours::alert);
        return;
    }

    player.stop();
    vocalNotice.setVisible (false);

    hyperspace.setBounds (currentLayout().overlay);
    hyperspace.fileName = file.getFileName();
    hyperspace.progress = 0.0;
    hyperspace.stage = tr ("Reading");
    hyperspace.setVisible (true);
    hyperspace.toFront (false);
    hyperspace.startTimerHz (Hyperspace::ticksPerSecond);

    progressFraction = 0.0;
    {
        const juce::ScopedLock lock (analysisLock);
        progressText = "Reading";
    }
    setStatus (tr ("Listening to %1", file.getFileName()), space::colours::dim);

    analysisThread = std::make_unique<Worker> ("Tactora worker", [this, file] (juce::Thread& thread) {
        auto result = analyseForWindow (
            file,
            [this, &thread] (double fraction, const juce::String& label) {
                progressFraction = fraction;
                const juce::ScopedLock lock (analysisLock);
                progressText = label;
                return ! thread.threadShouldExit();
            },
            [&thread] { return ! thread.threadShouldExit(); });

        // What was there before goes out of the lock, as everything slow does.
        std::unique_ptr<Analysis> oldAnalysis;
        std::unique_ptr<WaveBands> oldBands;
        std::unique_ptr<juce::AudioFormatReader> oldReader, oldSnapReader;
        {
            const juce::ScopedLock lock (analysisLock);
            oldAnalysis = std::exchange (pendingAnalysis, std::move (result.analysis));
            oldBands = std::exchange (pendingBands, std::move (result.bands));
            oldReader = std::exchange (pendingReader, std::move (result.reader));
            oldSnapReader = std::exchange (pendingSnapReader, std::move (result.snapReader));
        }
        triggerAsyncUpdate();
    });
    analysisThread->startThread (juce::Thread::Priority::normal);
}

void MainComponent::handleAsyncUpdate()
{
    AnalysisResult result;
    {
        const juce::ScopedLock lock (analysisLock);
        result.analysis = std::move (pendingAnalysis);
        result.bands = std::move (pendingBands);
        result.reader = std::move (pendingReader);
        result.snapReader = std::move (pendingSnapReader);
    }

    if (analysisThread != nullptr)
    {
        analysisThread->stop (5000);
        analysisThread.reset();
    }
    hyperspace.stopTimer();
    hyperspace.setVisible (false);

    handOver (std::move (result));
}

void MainComponent::handOver (AnalysisResult result)
{
    if (result.analysis == nullptr)
        return;
    // A failure keeps the installed track, its player source and its view as they were.
    if (! isUsable (*result.analysis) || result.reader == nullptr)
    {
        const auto error = result.analysis->error;
        setStatus (error.isNotEmpty() ? error : tr ("Tactora can't read this file."), space::colours::alert);
        return;
    }

    analysis = std::move (result.analysis);
    bands = result.bands != nullptr ? std::move (result.bands) : std::make_unique<WaveBands>();
    snapReader = std::move (result.snapReader);

    // The history belongs to the track it edited.
    undoManager.clearUndoHistory();
    dragGridSaved = false;
    takeBatchEdits();

    if (bands->lowPeaks.empty())
        bands->build (analysis->mono, analysis->sampleRate);
    std::vector<float>().swap (analysis->mono);

    const double duration = durationOf (*analysis);
    player.load (std::move (result.reader));
    player.setLoudness (analysis->loudness);
    player.setGrid (Player::clickGrid (analysis->grid, duration));
    player.metronomeOn = metronomeSwitch.getToggleState();

    zovoView.setData (&player.grid, bands.get(), duration, false);
    zovoView.setVisible (true);
    overview.bands = bands.get();
    overview.setVisible (true);
    zovoView.mapping.blend = 0.0;
    zovoView.repaint();
    if (const auto range = firstView (player.grid))
        zovoView.setVisibleDisplayRange (range->first, range->second);
    else
        zovoView.showWhole();

    const bool speech = analysis->grid.kind == Grid::speech;
    morphFrom = 0.0;
    morphTo = speech ? 0.0 : 1.0;
    morphStart = now() + 250.0;

    originalButton.setToggleState (speech, juce::dontSendNotification);
    warpedButton.setToggleState (! speech, juce::dontSendNotification);
    warpedButton.setEnabled (! speech);

    vocalNotice.setVisible (analysis->grid.kind != Grid::fullTrack);
    if (vocalNotice.isVisible())
        vocalNotice.toFront (false);

    refreshReadouts();
    showAnalysisStatus();
    resized();
    repaint();
}

void MainComponent::showAnalysisStatus()
{
    if (analysis == nullptr)
        return;
    const auto status = analysisStatus (analysis->grid);
    setStatus (status.text, status.colour);
}

} // namespace tc
