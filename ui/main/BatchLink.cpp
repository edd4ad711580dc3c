/*
 * Connects the main window to a batch window that is created on demand. Paths handed in are
 * gathered in the background, and the callback then passes a lone file to the main window or gives
 * the files to the batch panel, making its window first. The window and panel are held by safe
 * pointers that turn null on closing, so later calls test them and do nothing without a batch.
 * Hooks set on the panel lead back out through the link's std::function members, which are tested
 * at each call and so may be assigned after the window is made.
 */
#include "ui/main/BatchLink.h"

#include "analysis/Analysis.h"
#include "batch/PanelText.h"
#include "batch/window/BatchPanel.h"
#include "batch/window/BatchWindow.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/main/BatchFit.h"
#include "ui/main/LiveSender.h"
#include "ui/main/WindowAccess.h"

namespace tc
{

BatchLink::BatchLink (WindowAccess& w) : window (w) {}

// A batch window closed earlier has left the pointer null, and deleting null does nothing.
BatchLink::~BatchLink()
{
    // Its panel stops the batch's job, waiting for it as long as it takes to notice.
    delete batchWindow.getComponent();
}

void BatchLink::open (const juce::StringArray& paths)
{
    window.setStatus (tr ("Looking for audio files..."), space::amber);
    // The walk ends at its next entry once this goes, and then posts nothing.
    gathering.start (paths, [this] (std::vector<juce::File> files, int leftOut) {
        // One file goes to the main window only if nothing was left out and no batch window
        // exists. One file with 2 left out goes to show() instead, which passes that count on to
        // the panel.
        if (files.empty())
        {
            const auto s = batch::noAudioStatus();
            window.setStatus (s.text, s.colour);
        }
        else if (files.size() == 1 && leftOut == 0 && batchWindow == nullptr)
        {
            if (openFile)
                openFile (files.front());
        }
        else
            show (files, leftOut);
    });
}

void BatchLink::show (const std::vector<juce::File>& files, int leftOut)
{
    // createWindow() fills both safe pointers, so the two calls after it can use them without a
    // test.
    if (batchWindow == nullptr)
        createWindow();
    batchWindow->toFront (true);
    batchPanel->addFiles (files, leftOut);

    // Counted after addFiles, from the panel rather than from `files`, so the status covers what
    // the batch already held as well.
    const int n = trackCount();
    window.setStatus (n == 1 ? tr ("1 track in the BATCH window.")
                             : tr ("%1 tracks in the BATCH window: they warp one after another.", juce::String (n)),
                      space::colours::green);
}

void BatchLink::createWindow()
{
    auto* panel = new BatchPanel (true);
    // The panel never outlives this: the destructor deletes the window first.
    panel->onOpenTrack = [this] (const juce::File& file) {
        if (openFile)
            openFile (file);
        // Once the double-click is over: the click itself raises the batch window (and a
        // window manager raises it once more on the button's release), and a minimised main
        // window would stay down.
        juce::MessageManager::callAsync ([main = juce::Component::SafePointer<juce::Component> (&window.window)] {
            // This runs from a later message, when the main window may already be gone: the safe
            // pointer is then null and nothing is raised.
            auto* top = main != nullptr ? main->getTopLevelComponent() : nullptr;
            if (top == nullptr)
                return;
            // Only a ResizableWindow can be un-minimised, so another kind of top-level component
            // is just shown and brought forward.
            if (auto* w = dynamic_cast<juce::ResizableWindow*> (top))
                w->setMinimised (false);
            top->setVisible (true);
            top->toFront (true);
        });
    };
    panel->onMarkerSpacing = [this] (MarkerSpacing spacing) {
        if (onMarkerSpacing)
            onMarkerSpacing (spacing);
    };
    panel->clipStartOnTheOne = [] { return LiveSender::placement().clipOnOne; };
    panel->showMarkerSpacing (window.markerSpacing());

    std::vector<ScreenArea> displays;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        displays.push_back ({ d.totalArea, d.userArea });
    // A user area 1040 px high gives 1040 - 64 = 976. With no displays there is no value, and the
    // panel keeps the size it was built with.
    if (const auto height = batchAvailableHeight (window.window.getScreenBounds(), displays))
    {
        // The limit has to be in place before fitHeight(), and the panel is sized before its
        // window is made, since centring below uses the window's size.
        panel->availableHeight = *height;
        panel->fitHeight();
        panel->resized();
        panel->repaint();
    }

    auto* made = new BatchWindow (panel);
    made->centreAroundComponent (&window.window, made->getWidth(), made->getHeight());
    made->setVisible (true);
    // Both pointers are stored before onWindowOpened runs, so a handler that calls getWindow() or
    // getPanel() already finds the new ones.
    batchWindow = made;
    batchPanel = panel;
    if (onWindowOpened)
        onWindowOpened();
}

void BatchLink::showWindow()
{
    if (auto* w = batchWindow.getComponent())
    {
        w->setMinimised (false);
        w->setVisible (true);
        w->toFront (true);
    }
}

BatchWindow* BatchLink::getWindow() const noexcept
{
    return batchWindow.getComponent();
}

BatchPanel* BatchLink::getPanel() const noexcept
{
    return batchPanel.getComponent();
}

// A closed window and an empty batch both give 0, which is what lets quitAsking() quit without a
// question in either case.
int BatchLink::trackCount() const
{
    const auto* panel = batchPanel.getComponent();
    return panel != nullptr ? panel->trackCount() : 0;
}

void BatchLink::quitAsking (std::function<void()> quit)
{
    if (trackCount() == 0)
    {
        if (quit)
            quit();
        return;
    }
    // A second request is dropped together with its own `quit`; the open question keeps the
    // function it was given first.
    if (quitQuestionOpen)
        return;

    // Set before the dialog is shown, because showAsync returns at once and the answer arrives in
    // a later callback.
    quitQuestionOpen = true;
    showWindow();

    const int n = trackCount();
    juce::String message;
    // A panel is sure to exist here: the count above was not 0.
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
                                  [self = juce::WeakReference<BatchLink> (this), quit = std::move (quit)] (int answer) {
                                      // The question can outlive the link, hence the weak
                                      // reference. The flag is cleared for either answer, so that
                                      // a later request can ask again. With two buttons JUCE
                                      // reports 1 for the first, QUIT TACTORA, and 0 for the
                                      // second.
                                      if (auto* link = self.get())
                                          link->quitQuestionOpen = false;
                                      if (answer == 1 && quit)
                                          quit();
                                  });
}

// The track's file tells the list which entry is meant, and its grid is changed in place. Const
// covers the link alone, not the panel or the track.
void BatchLink::takeEditsInto (Analysis& track) const
{
    if (auto* panel = batchPanel.getComponent())
        panel->trackList.takeEditsInto (track.file, track.grid);
}

void BatchLink::followEdit (const juce::File& file, const Grid& grid) const
{
    if (auto* panel = batchPanel.getComponent())
        panel->followEdit (file, grid);
}

void BatchLink::showMarkerSpacing (MarkerSpacing spacing) const
{
    if (auto* panel = batchPanel.getComponent())
        panel->showMarkerSpacing (spacing);
}

void BatchLink::applyLanguage() const
{
    if (auto* w = batchWindow.getComponent())
    {
        // The window's title is set apart from the panel, which renews its own texts.
        w->setName (tr ("Tactora Batch"));
        w->panel->applyLanguage();
    }
}

} // namespace tc
