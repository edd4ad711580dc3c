// The main window's side of the batch: several tracks or a folder handed over, the batch
// window, edits flowing between the open track and its batch entry, the quit question, and
// the update check.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/LivelinkPlacement.h"
#include "services/Settings.h"
#include "services/Updates.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "batch/PanelText.h"
#include "batch/window/BatchPanel.h"
#include "batch/window/BatchWindow.h"
#include "ui/main/BatchFit.h"

namespace tc
{
// One file found, none left out and no batch window yet: it opens here as the track. The same
// single file goes to the batch when leftOut is 1 or a batch window exists. An empty result just
// shows a status.
void MainComponent::openBatch (const juce::StringArray& paths)
{
    setStatus (tr ("Looking for audio files..."), space::amber);
    // The walk ends at its next entry once this window goes, and then posts nothing.
    batchGathering.start (paths, [this] (std::vector<juce::File> files, int leftOut) {
        if (files.empty())
        {
            const auto s = batch::noAudioStatus();
            setStatus (s.text, s.colour);
        }
        else if (files.size() == 1 && leftOut == 0 && batchWindow == nullptr)
            openFile (files.front());
        else
            showBatch (files, leftOut);
    });
}

void MainComponent::showBatch (const std::vector<juce::File>& files, int leftOut)
{
    if (batchWindow == nullptr)
        createBatchWindow();
    batchWindow->toFront (true);
    batchPanel->addFiles (files, leftOut);

    // Counted after addFiles, and over the whole batch: a panel that held 3 tracks and takes in 2
    // more reports 5, not 2.
    const int n = batchTrackCount();
    setStatus (n == 1 ? tr ("1 track in the BATCH window.")
                      : tr ("%1 tracks in the BATCH window: they warp one after another.", juce::String (n)),
               space::colours::green);
}

void MainComponent::createBatchWindow()
{
    auto* panel = new BatchPanel (true);
    // The panel never outlives this component: its destructor deletes the window first.
    panel->onOpenTrack = [this] (const juce::File& file) {
        openFile (file);
        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    };
    panel->onMarkerSpacing = [this] (MarkerSpacing spacing) { setMarkerSpacing (spacing); };
    // Reads the settings at the moment of the call, so a changed clip start counts without the
    // panel being told.
    panel->clipStartOnTheOne = [] {
        auto& store = appSettings();
        return livelink::placementFromCodes (store.getValue ("clipStart", "intro"), store.getValue ("sendTo", "new"))
            .clipOnOne;
    };
    // Gives the panel its starting value; later changes reach it through setMarkerSpacing, which
    // also handles a choice made in the panel itself.
    panel->showMarkerSpacing (markerSpacing);

    std::vector<ScreenArea> displays;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        displays.push_back ({ d.totalArea, d.userArea });
    // The height is settled before the window is built around the panel and centred by its own
    // size. Without a value the panel keeps the height it came with.
    if (const auto height = batchAvailableHeight (getScreenBounds(), displays))
    {
        panel->availableHeight = *height;
        panel->fitHeight();
        panel->resized();
        panel->repaint();
    }

    auto* window = new BatchWindow (panel);
    window->centreAroundComponent (this, window->getWidth(), window->getHeight());
    window->setVisible (true);
    batchWindow = window;
    batchPanel = panel;
    // Comes last, so the layout runs with batchWindow and batchPanel already set.
    resized();
}

void MainComponent::showBatchWindow()
{
    if (auto* window = batchWindow.getComponent())
    {
        window->setMinimised (false);
        window->setVisible (true);
        window->toFront (true);
    }
}

BatchPanel* MainComponent::getBatchPanel() const noexcept
{
    return batchPanel.getComponent();
}

// No window and an empty batch both give 0, so quitAsking needs no question in either case.
int MainComponent::batchTrackCount() const
{
    const auto* panel = batchPanel.getComponent();
    return panel != nullptr ? panel->trackCount() : 0;
}

// Runs quit at once when the batch is empty, otherwise asks first. A second request while the
// question stands is dropped together with its own quit function; the first one's answer decides.
void MainComponent::quitAsking (std::function<void()> quit)
{
    if (batchTrackCount() == 0)
    {
        if (quit)
            quit();
        return;
    }
    if (quitQuestionOpen)
        return;

    quitQuestionOpen = true;
    showBatchWindow();

    const int n = batchTrackCount();
    juce::String message;
    // batchPanel can be used without a null test here: a count above 0 has already shown that the
    // panel exists.
    if (batchPanel->jobRunning())
        message << tr ("The batch is still working: quitting stops that.") << "\n\n";
    message << (n == 1 ? tr ("The track in the BATCH window is forgotten (the file itself stays where it is).")
                       : tr ("The %1 tracks in the BATCH window are forgotten (the files themselves stay where they are).",
                             juce::String (n)));

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (tr ("Quit Tactora?"))
                                      .withMessage (message)
                                      .withButton (tr ("QUIT TACTORA"))
                                      .withButton (tr ("KEEP THE BATCH"))
                                      .withAssociatedComponent (batchWindow.getComponent()),
                                  [safe = SafePointer (this), quit = std::move (quit)] (int answer) {
                                      // The flag is cleared on either answer, so keeping the batch
                                      // lets the question come up again later. It needs the
                                      // component, while quit is held by the callback itself and
                                      // runs even if the component has gone.
                                      if (auto* main = safe.getComponent())
                                          main->quitQuestionOpen = false;
                                      if (answer == 1 && quit)
                                          quit();
                                  });
}

void MainComponent::checkForUpdates (bool manual)
{
    updates::check (manual, this, [this] (const updates::Release& release) {
        updateNotice.announce (release);
        resized();
    });
}

// Edits flow from the batch entry into the open track here, and applyGridToBatch carries them the
// other way. The file tells the panel which entry is meant; without a panel or an open track both
// do nothing.
void MainComponent::takeBatchEdits()
{
    if (auto* panel = batchPanel.getComponent(); panel != nullptr && analysis != nullptr)
        panel->trackList.takeEditsInto (analysis->file, analysis->grid);
}

void MainComponent::applyGridToBatch (const Grid& grid)
{
    if (auto* panel = batchPanel.getComponent(); panel != nullptr && analysis != nullptr)
        panel->followEdit (analysis->file, grid);
}

} // namespace tc
