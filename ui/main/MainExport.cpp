// SAVE LIVE SET and EXPORT AUDIO: the window's side of saving a track as a Live Set and
// exporting it as stretched audio. Both work on copies of the installed analysis. The
// export renders on its worker; the save's WAV copy and set are written on one too, since
// copying a long track takes seconds.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "platform/Opener.h"
#include "ui/export/ExportPanel.h"
#include "ui/main/ExportFlow.h"
#include "ui/main/SaveFlow.h"
#include "ui/main/SaveJob.h"
#include "writers/AudioExport.h"

namespace tc
{
namespace
{
// What the render reads of a track, and nothing else: the export worker's copy.
std::shared_ptr<Analysis> jobCopy (const Analysis& a)
{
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
    auto copy = jobCopy (a);
    copy->loudness = a.loudness;
    copy->error = a.error;
    return copy;
}

using Progress = std::function<bool (double)>;

// Runs `job` on a started worker whose progress goes into `progress` and whose stop request
// ends it. Unless stopped, its error text (empty on success) reaches `done` on the message
// thread, while the window still exists.
std::unique_ptr<Worker> startJob (MainComponent& owner, std::atomic<double>& progress,
                                  std::function<juce::Result (const Progress&)> job,
                                  std::function<void (MainComponent&, const juce::String&)> done)
{
    progress = 0.0;
    auto worker = std::make_unique<Worker> (
        "Tactora worker", [safe = juce::Component::SafePointer<MainComponent> (&owner), &progress, job = std::move (job),
                           done = std::move (done)] (juce::Thread& thread) {
            const auto result = job ([&] (double fraction) {
                progress = fraction;
                return ! thread.threadShouldExit();
            });
            if (thread.threadShouldExit())
                return;
            juce::MessageManager::callAsync ([safe, done, error = result.getErrorMessage()] {
                if (auto* self = safe.getComponent())
                    done (*self, error);
            });
        });
    worker->startThread (juce::Thread::Priority::normal);
    return worker;
}

// A finished job's worker has left its body: the wait is a formality.
void finishJob (std::unique_ptr<Worker>& worker, juce::Button& key)
{
    if (worker != nullptr)
        worker->stop (5000);
    worker.reset();
    key.setEnabled (true);
}

// A failure in red, a long path in it shortened so the status line shows it whole.
void showFailure (MainComponent& main, const juce::String& text, const juce::File& folder)
{
    main.setStatus (exportflow::withFolderFitted (text, folder, [&main] (const juce::String& t) { return main.statusFits (t); }),
                    space::colours::alert);
}

} // namespace

void MainComponent::saveLiveSet()
{
    if (analysis == nullptr || saveThread != nullptr)
        return;

    auto copy = sharedCopy (*analysis);
    const auto spacing = markerSpacing;
    const bool onTheOne = livePlacement().clipOnOne;
    if (! saveflow::countsInThree (*copy))
    {
        saveLiveSetAs (std::move (copy), spacing, 4, onTheOne);
        return;
    }

    // Asked as the send asks about a meter: the same three-button question.
    const auto ask = saveflow::waltzQuestion();
    askMeter ({ ask.title, ask.message, ask.button1, ask.button2, ask.button3 },
              [safe = SafePointer<MainComponent> (this), copy, spacing, onTheOne] (int answer) {
                  if (auto* self = safe.getComponent())
                      if (const auto meter = saveflow::meterForAnswer (answer))
                          self->saveLiveSetAs (copy, spacing, *meter, onTheOne);
              });
}

void MainComponent::saveLiveSetAs (std::shared_ptr<const Analysis> copy, MarkerSpacing spacing, int meter,
                                   bool onTheOne)
{
    if (copy == nullptr)
        return;
    const auto folder = saveflow::startFolder (exportFolder(), defaultExportFolder());
    folder.createDirectory();
    const auto proposed = saveflow::proposedSet (folder, copy->file);

    auto chosen = [safe = SafePointer<MainComponent> (this), copy, spacing, meter, onTheOne] (const juce::File& file) {
        if (auto* self = safe.getComponent(); self != nullptr && file != juce::File())
            self->saveChosen (copy, file, spacing, meter, onTheOne);
    };
    if (saveChooserShown)
    {
        saveChooserShown (proposed, std::move (chosen));
        return;
    }

    fileChooser = std::make_unique<juce::FileChooser> (tr ("Save a Live Set"), proposed, "*.als", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                              [chosen = std::move (chosen)] (const juce::FileChooser& c) { chosen (c.getResult()); });
}

void MainComponent::saveChosen (std::shared_ptr<const Analysis> copy, const juce::File& chosen, MarkerSpacing spacing,
                                int meter, bool onTheOne)
{
    const auto set = saveflow::setFile (chosen);
    // The chooser asked about the name as typed; a set under the name it becomes is asked
    // about here.
    if (set == chosen || ! set.exists())
    {
        startSave (std::move (copy), set, spacing, meter, onTheOne);
        return;
    }
    showLiveBox (saveflow::replaceQuestion (set),
                 [safe = SafePointer<MainComponent> (this), copy, set, spacing, meter, onTheOne] (int answer) {
                     if (auto* self = safe.getComponent(); self != nullptr && answer == 1)
                         self->startSave (copy, set, spacing, meter, onTheOne);
                 });
}

void MainComponent::startSave (std::shared_ptr<const Analysis> copy, const juce::File& set, MarkerSpacing spacing,
                               int meter, bool onTheOne)
{
    if (saveThread != nullptr)
        return;
    // What can be told before anything is written is told at once.
    if (const auto problem = saveflow::saveProblem (*copy, set); problem.isNotEmpty())
    {
        showFailure (*this, problem, set.getParentDirectory());
        return;
    }

    saveLiveSetButton.setEnabled (false);
    setStatus (saveflow::savingText (0.0), space::amber);
    const int oddBars = saveflow::oddBarsInSet (*copy, meter);
    saveThread = startJob (
        *this, saveProgress,
        [copy, set, spacing, meter, onTheOne] (const Progress& progress) {
            return saveflow::saveSet (*copy, set, saveflow::setOptions (*copy, spacing, meter, onTheOne), progress);
        },
        [set, oddBars] (MainComponent& self, const juce::String& error) { self.saveDone (error, set, oddBars); });
}

void MainComponent::saveDone (const juce::String& error, const juce::File& set, int oddBars)
{
    finishJob (saveThread, saveLiveSetButton);
    if (error.isNotEmpty())
    {
        showFailure (*this, error, set.getParentDirectory());
        return;
    }
    setStatus (saveflow::savedText (oddBars, set.getFileName()), space::colours::green);
    platform::revealFile (set);
}

void MainComponent::showExport()
{
    if (analysis == nullptr || exportThread != nullptr)
        return;

    const auto& g = analysis->grid;
    if (analysis->error.isNotEmpty() || g.beats.size() < 2 || g.kind == Grid::speech || ! (g.tempo > 0.0))
    {
        setStatus (tr ("A speech has no beat grid, so it can't be exported at a tempo."), space::colours::gold);
        return;
    }
    if (auto* open = exportDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto copy = sharedCopy (*analysis);
    auto panel = std::make_unique<ExportPanel> (*copy);
    // The dialog never outlives this component: the destructor deletes it.
    panel->onExport = [this, copy] (audioexport::Format format, double tempo, bool keepIntro, int meter) {
        exportConfirmed (copy, format, tempo, keepIntro, meter);
    };
    exportDialog = ExportPanel::launch (std::move (panel), this);
}

void MainComponent::exportConfirmed (std::shared_ptr<const Analysis> copy, audioexport::Format format, double tempo,
                                     bool keepIntro, int meter)
{
    auto folder = exportFolder();
    if (folder.getFullPathName() == defaultExportFolder().getFullPathName())
        folder.createDirectory();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
    {
        showFailure (*this,
                     tr ("Tactora can't find the export folder %1. Choose another one in Settings.",
                         folder.getFullPathName()),
                     folder);
        return;
    }

    const auto target = exportflow::freeTarget (folder, *copy, tempo, format);
    if (target == juce::File())
    {
        showFailure (*this, tr ("Can't write %1", folder.getFullPathName()), folder);
        return;
    }
    startExport (std::move (copy), target, format, tempo, keepIntro, meter);
}

void MainComponent::startExport (std::shared_ptr<const Analysis> source, const juce::File& target,
                                 audioexport::Format format, double tempo, bool keepIntro, int meter)
{
    if (source == nullptr || exportThread != nullptr)
        return;

    const std::shared_ptr<const Analysis> job = jobCopy (*source);
    const int exportMeterNow = exportflow::exportMeter (meter, *job);
    exportBpm = tempo;
    exportIntroBars = keepIntro ? audioexport::introBars (*job, exportMeterNow) : 0;
    exportMeter = exportMeterNow;
    exportOddBars = audioexport::dawOddBars (*job, exportMeterNow, exportIntroBars);
    exportAudioButton.setEnabled (false);
    exportThread = startJob (
        *this, exportProgress,
        [job, target, format, tempo, keepIntro, exportMeterNow] (const Progress& progress) {
            return audioexport::render (*job, target, { format, tempo, exportMeterNow, keepIntro }, progress);
        },
        [target, tempo] (MainComponent& self, const juce::String& error) { self.exportDone (error, target, tempo); });
}

void MainComponent::exportDone (const juce::String& error, const juce::File& target, double tempo)
{
    finishJob (exportThread, exportAudioButton);
    if (error.isNotEmpty())
    {
        showFailure (*this, error, target.getParentDirectory());
        return;
    }
    const auto line = exportflow::doneLine (tempo, exportIntroBars, exportMeter, exportOddBars,
                                            [this] (const juce::String& text) { return statusFits (text); });
    setStatus (line.text, line.colour);
    platform::revealFile (target);
}

} // namespace tc
