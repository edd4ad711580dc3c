/*
 * Saves the track as a Live Set and exports its audio at a tempo, each in a background job. Both
 * start from the window's track, copy what they need, pass through questions or a dialog, and end
 * in a callback that frees the job, sets the status line and reveals the file. The saving and
 * exporting pointers double as busy flags: one job of each kind at a time, though the two kinds
 * may run together. Questions and the file chooser can be answered late, so their callbacks hold a
 * weak reference to this object and their own copy of the track.
 */
#include "ui/main/SaveAndExport.h"

#include "analysis/Analysis.h"
#include "platform/Opener.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/export/ExportPanel.h"
#include "ui/main/ExportFlow.h"
#include "ui/main/LiveSender.h"
#include "ui/main/SaveFlow.h"
#include "ui/main/SaveJob.h"
#include "ui/main/WindowAccess.h"
#include "ui/main/WindowBoxes.h"
#include "writers/AudioExport.h"

namespace tc
{
namespace
{
// What the render reads of a track, and nothing else: the export job's copy.
std::shared_ptr<Analysis> jobCopy (const Analysis& a)
{
    // Copied field by field, so a field left out keeps its default in the copy. Anything new that
    // the render or the saved set reads has to be added here.
    auto copy = std::make_shared<Analysis>();
    copy->file = a.file;
    copy->sampleRate = a.sampleRate;
    copy->lengthInSamples = a.lengthInSamples;
    copy->numChannels = a.numChannels;
    copy->needsWav = a.needsWav;
    copy->grid = a.grid;
    return copy;
}

// The installed analysis without its samples and model output: what the dialog, the
// chooser and the questions hold on to.
std::shared_ptr<const Analysis> sharedCopy (const Analysis& a)
{
    // Built on jobCopy, so a field added there arrives here as well.
    auto copy = jobCopy (a);
    copy->loudness = a.loudness;
    copy->error = a.error;
    return copy;
}

using ResultJob = Job<juce::Result>;
} // namespace

SaveAndExport::SaveAndExport (WindowAccess& w, WindowBoxes& b) : window (w), boxes (b) {}

SaveAndExport::~SaveAndExport()
{
    // Both jobs must be stopped before the members go, because their finishing callbacks use this
    // object directly and not through a weak reference.
    for (auto* job : { exporting.get(), saving.get() })
        if (job != nullptr)
            job->stop (10000);
    // The pointer is null once the dialog has been closed, and deleting null does nothing.
    delete dialog.getComponent();
}

std::optional<juce::String> SaveAndExport::progressText() const
{
    // While both jobs run, the export's progress is the one shown.
    if (exporting != nullptr)
        return exportflow::exportingText (exportTempo, exporting->fraction());
    if (saving != nullptr)
        return saveflow::savingText (saving->fraction());
    return std::nullopt;
}

// A failure in red, a long path in it shortened so the status line shows it whole.
void SaveAndExport::showFailure (const juce::String& text, const juce::File& folder)
{
    window.setStatus (exportflow::withFolderFitted (text, folder, window.statusFits), space::colours::alert);
}

void SaveAndExport::saveLiveSet()
{
    const auto* track = window.track();
    if (track == nullptr || saving != nullptr)
        return;

    // Track, spacing and placement are all read now. What the user opens or changes while a
    // question or the chooser is up doesn't alter this save.
    auto copy = sharedCopy (*track);
    const auto spacing = window.markerSpacing();
    const bool onTheOne = LiveSender::placement().clipOnOne;
    if (! saveflow::countsInThree (*copy))
    {
        saveLiveSetAs (copy, saveflow::setOptions (*copy, spacing, 4, onTheOne));
        return;
    }

    // Asked as the send asks about a meter: the same three-button question.
    const auto ask = saveflow::waltzQuestion();
    boxes.askMeter ({ ask.title, ask.message, ask.button1, ask.button2, ask.button3 },
                    [self = juce::WeakReference<SaveAndExport> (this), copy, spacing, onTheOne] (int answer) {
                        // An answer that stands for no meter ends the save here without a status
                        // line.
                        if (auto* s = self.get())
                            if (const auto meter = saveflow::meterForAnswer (answer))
                                s->saveLiveSetAs (copy, saveflow::setOptions (*copy, spacing, *meter, onTheOne));
                    });
}

void SaveAndExport::saveLiveSetAs (std::shared_ptr<const Analysis> copy, const SetOptions& options)
{
    if (copy == nullptr)
        return;
    const auto folder = saveflow::startFolder (exportFolder(), defaultExportFolder());
    // Created before the chooser opens, so that the proposed file has a folder to start in.
    folder.createDirectory();
    const auto proposed = saveflow::proposedSet (folder, copy->file);

    // An empty file is what the chooser returns when it is cancelled; nothing is saved or reported
    // then.
    auto chosen = [self = juce::WeakReference<SaveAndExport> (this), copy, options] (const juce::File& file) {
        if (auto* s = self.get(); s != nullptr && file != juce::File())
            s->saveChosen (copy, file, options);
    };
    // When set, chooserShown stands in for the system's chooser: it gets the same proposal and the
    // same callback, and no FileChooser is made.
    if (chooserShown)
    {
        chooserShown (proposed, std::move (chosen));
        return;
    }

    // Held in a member because launchAsync returns at once and the chooser has to live until its
    // callback has run.
    chooser = std::make_unique<juce::FileChooser> (tr ("Save a Live Set"), proposed, "*.als", true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                          [chosen = std::move (chosen)] (const juce::FileChooser& c) { chosen (c.getResult()); });
}

void SaveAndExport::saveChosen (std::shared_ptr<const Analysis> copy, const juce::File& chosen, const SetOptions& options)
{
    const auto set = saveflow::setFile (chosen);
    // The chooser asked about the name as typed; a set under the name it becomes is asked
    // about here.
    if (set == chosen || ! set.exists())
    {
        startSave (std::move (copy), set, options);
        return;
    }
    // Only answer 1 replaces the set; any other one drops the save and leaves the existing file
    // alone.
    boxes.show (saveflow::replaceQuestion (set),
                [self = juce::WeakReference<SaveAndExport> (this), copy, set, options] (int answer) {
                    if (auto* s = self.get(); s != nullptr && answer == 1)
                        s->startSave (copy, set, options);
                });
}

void SaveAndExport::startSave (std::shared_ptr<const Analysis> copy, const juce::File& set, const SetOptions& options)
{
    // Tested again, since time passes between saveLiveSet and this point while the chooser or a
    // question is open, and replacing a running job would destroy it.
    if (saving != nullptr)
        return;
    // What can be told before anything is written is told at once.
    if (const auto problem = saveflow::saveProblem (*copy, set); problem.isNotEmpty())
    {
        showFailure (problem, set.getParentDirectory());
        return;
    }

    window.setStatus (saveflow::savingText (0.0), space::amber);
    // Counted before the job starts and carried to the end, where the closing status line needs
    // it. It uses the same meter as the set.
    const int oddBars = saveflow::oddBarsInSet (*copy, options.meter);
    // The work shares ownership of the copy, so the analysis it reads lives as long as the job
    // does, whatever happens to the open track.
    saving = std::make_unique<ResultJob> (
        [copy, set, options] (ResultJob::Control& c) {
            return saveflow::saveSet (*copy, set, options, [&c] (double f) { return c.progress (f); });
        },
        [this, set, oddBars] (juce::Result result) {
            // Reset before onBusyChanged, so a listener that asks progressText no longer finds
            // this save.
            saving.reset();
            if (onBusyChanged)
                onBusyChanged();
            if (result.failed())
            {
                showFailure (result.getErrorMessage(), set.getParentDirectory());
                return;
            }
            window.setStatus (saveflow::savedText (oddBars, set.getFileName()), space::colours::green);
            platform::revealFile (set);
        });
    // Started only once saving holds the job, so that the busy flag is already set while it runs.
    saving->start();
    if (onBusyChanged)
        onBusyChanged();
}

void SaveAndExport::showExport()
{
    const auto* track = window.track();
    if (track == nullptr || exporting != nullptr)
        return;

    const auto& g = track->grid;
    // A tempo needs at least two beats, and the negated comparison turns away NaN as well as zero
    // and negative values. All these cases share one message.
    if (track->error.isNotEmpty() || g.beats.size() < 2 || g.kind == Grid::speech || ! (g.tempo > 0.0))
    {
        window.setStatus (tr ("A speech has no beat grid, so it can't be exported at a tempo."), space::colours::gold);
        return;
    }
    // An open dialog comes forward as it is, with the copy it was made from; a second one is never
    // launched beside it.
    if (auto* open = dialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    // The panel and its callback use the same copy, so the export is of the track the panel was
    // opened for. The callback's share keeps the copy alive for as long as the callback exists.
    auto copy = sharedCopy (*track);
    auto panel = std::make_unique<ExportPanel> (*copy);
    // The dialog never outlives this object: the destructor deletes it.
    panel->onExport = [this, copy] (audioexport::Format format, double tempo, bool keepIntro, int meter) {
        // The options take the meter before the intro flag, the reverse of the callback's order.
        exportConfirmed (copy, { format, tempo, meter, keepIntro });
    };
    dialog = ExportPanel::launch (std::move (panel), &window.window);
}

void SaveAndExport::exportConfirmed (std::shared_ptr<const Analysis> copy, const AudioOptions& options)
{
    // Only the default folder is created when missing. A folder the user chose, on a drive that is
    // gone for example, is reported and not made anew.
    auto folder = exportFolder();
    if (folder.getFullPathName() == defaultExportFolder().getFullPathName())
        folder.createDirectory();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
    {
        showFailure (tr ("Tactora can't find the export folder %1. Choose another one in Settings.", folder.getFullPathName()),
                     folder);
        return;
    }

    const auto target = exportflow::freeTarget (folder, *copy, options.tempo, options.format);
    // An empty file means that no free name was found in the folder.
    if (target == juce::File())
    {
        showFailure (tr ("Can't write %1", folder.getFullPathName()), folder);
        return;
    }
    startExport (std::move (copy), target, options);
}

void SaveAndExport::startExport (std::shared_ptr<const Analysis> source, const juce::File& target, const AudioOptions& chosen)
{
    // The dialog can confirm again while an export runs; the second request is dropped without a
    // word.
    if (source == nullptr || exporting != nullptr)
        return;

    // A second, smaller copy: the job goes without the loudness and the error text that the
    // dialog's copy carries.
    const std::shared_ptr<const Analysis> job = jobCopy (*source);
    auto options = chosen;
    // Settled once, so the render, the count of intro bars and the closing line all work with the
    // same meter.
    options.meter = exportflow::exportMeter (chosen.meter, *job);
    // progressText needs the tempo while the job runs, and the options themselves go into the
    // callbacks.
    exportTempo = options.tempo;
    exporting = std::make_unique<ResultJob> (
        [job, target, options] (ResultJob::Control& c) {
            return audioexport::render (*job, target, options, [&c] (double f) { return c.progress (f); });
        },
        [this, job, target, options] (juce::Result result) {
            // As with a save, the busy flag goes first, on failure too, so another export can
            // start after an error.
            exporting.reset();
            if (onBusyChanged)
                onBusyChanged();
            if (result.failed())
            {
                showFailure (result.getErrorMessage(), target.getParentDirectory());
                return;
            }
            // Without an intro the count is 0, and the same number goes into both the closing line
            // and the count of odd bars.
            const int intro = options.includeIntro ? audioexport::introBars (*job, options.meter) : 0;
            const auto line = exportflow::doneLine (options.tempo, intro, options.meter,
                                                    audioexport::dawOddBars (*job, options.meter, intro), window.statusFits);
            window.setStatus (line.text, line.colour);
            platform::revealFile (target);
        });
    // onBusyChanged follows the start, so a listener finds the export already under way.
    exporting->start();
    if (onBusyChanged)
        onBusyChanged();
}

} // namespace tc
