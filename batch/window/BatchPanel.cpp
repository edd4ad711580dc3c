// The batch panel's controls, their settings and rules, adding tracks, drops, the jobs'
// buttons and the panel's end.
#include "batch/window/BatchPanel.h"

#include "services/Settings.h"
#include "space/Colours.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "batch/PanelLayout.h"
#include "batch/PanelRules.h"
#include "batch/PanelText.h"

#include <cmath>

namespace tc
{
namespace
{
// Deleting the panel tells its job to exit and waits this long for it.
constexpr int closingWaitMs = 20000;

// The eight hex digits are alpha, red, green and blue. An alpha of CC is 204 of 255, so the box is
// 80 % opaque and lets some of the panel's background through.
const juce::Colour boxBackground { 0xCC1D2024 };
const juce::Colour boxOutline { 0xFF4A4F55 };

// Font and text colour are set before the text, because a TextEditor applies both to text added
// afterwards. The input filter lets either decimal sign through, so whatever reads the text has to
// cope with a comma as well as a point.
void setUpTempoBox (juce::Component& parent, juce::TextEditor& box)
{
    box.setInputRestrictions (6, "0123456789.,");
    box.setJustification (juce::Justification::centred);
    box.setFont (space::brandFont (18.0f));
    box.setColour (juce::TextEditor::backgroundColourId, boxBackground);
    box.setColour (juce::TextEditor::textColourId, space::colours::gold);
    box.setColour (juce::TextEditor::outlineColourId, boxOutline);
    box.setColour (juce::TextEditor::focusedOutlineColourId, space::amber);
    box.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x59FFB347));
    box.setColour (juce::CaretComponent::caretColourId, space::amber);
    box.setText ("120", false);
    parent.addAndMakeVisible (box);
}

// With a radio group set, a click turns a button on and its partners off, so a click can't leave
// the group without a choice. The group works among children of the same parent, hence one id for
// each pair.
void setUpToggle (juce::Component& parent, juce::TextButton& b, int radioGroup, bool visible)
{
    b.setClickingTogglesState (true);
    b.setRadioGroupId (radioGroup);
    b.setColour (juce::TextButton::buttonColourId, space::amber);
    b.setWantsKeyboardFocus (false);
    parent.addChildComponent (b);
    b.setVisible (visible);
}

// updateControls comes through here up to ten times a second, so a caption that hasn't changed is
// left alone.
void setCaption (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

// Replaces a box's item texts in place and shows its choice again in the new words.
void retitle (juce::ComboBox& box, const juce::StringArray& texts)
{
    // Read before the texts change: a ComboBox compares the text it shows with the selected item's
    // text and answers 0 when they differ. Selecting the same id afterwards puts the new words on
    // show.
    const int selected = box.getSelectedId();
    for (int i = 0; i < texts.size(); ++i)
        box.changeItemText (i + 1, texts[i]);
    box.setSelectedId (selected, juce::dontSendNotification);
}

// The position gives the menu id, counted from 1: NO GAP is 1 and 16 bars is 4. A new or moved
// entry needs the same change in batch::gapIdForBars and batch::gapBarsForId, in every language
// alike.
juce::StringArray gapTexts()
{
    return { tr ("NO GAP"), tr ("%1 BARS", "4"), tr ("%1 BARS", "8"), tr ("%1 BARS", "16") };
}

// Ids run from 1 to 3 in this order, which batch::idForSpacing and batch::spacingForId have to
// share.
juce::StringArray markerTexts()
{
    return { tr ("EVERY BEAT"), tr ("EVERY BAR"), tr ("EVERY 8 BARS") };
}
} // namespace

// `lock` and `items` are references into trackList, so trackList must stay declared before them in
// the class. The body first puts the stored choices into the controls, then attaches the handlers,
// and calls updateControls last, because that reads the controls back into the track list.
BatchPanel::BatchPanel (bool autoZovoToUse)
    : autoZovo (autoZovoToUse), trackList (autoZovoToUse), lock (trackList.lock), items (trackList.items)
{
    trackList.onChange = [this] { showCore(); };
    // Asks the panel's own callback at the time of the call, so the main window may set it after
    // construction. Until then the answer is false.
    trackList.clipStartOnTheOne = [this] { return clipStartOnTheOne ? clipStartOnTheOne() : false; };

    list.setModel (this);
    list.setRowHeight (batch::rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, boxBackground);
    list.setColour (juce::ListBox::outlineColourId, boxOutline);
    list.setOutlineThickness (1);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80FFB347));
    addAndMakeVisible (list);

    setUpTempoBox (*this, setTempoBox);
    setUpTempoBox (*this, allAtTempoBox);

    const auto& c = trackList.controls;
    gapBox.addItemList (gapTexts(), 1);
    gapBox.setSelectedId (batch::gapIdForBars (c.gapBars), juce::dontSendNotification);
    addAndMakeVisible (gapBox);
    markersBox.addItemList (markerTexts(), 1);
    markersBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (markersBox);

    setUpToggle (*this, wavButton, 4001, true);
    setUpToggle (*this, aiffButton, 4001, true);
    setUpToggle (*this, ownTempoButton, 4002, true);
    setUpToggle (*this, allAtButton, 4002, true);
    // Both waltz pairs start hidden, which matches waltzRowsShown and exportWaltzesShown starting
    // as false. updateControls shows them once the list calls for it.
    setUpToggle (*this, setFourFour, 4003, false);
    setUpToggle (*this, setThreeFour, 4003, false);
    setUpToggle (*this, exportFourFour, 4004, false);
    setUpToggle (*this, exportThreeFour, 4004, false);
    // Turns on one button in each of the four groups from the stored choices. With waltzesInThree
    // stored as true, both 3/4 buttons go on. Without this step the first takeControls would
    // overwrite the stored values with those of buttons that are all off.
    for (auto* b : { c.waltzesInThree ? &setThreeFour : &setFourFour, c.waltzesInThree ? &exportThreeFour : &exportFourFour,
                     c.aiff ? &aiffButton : &wavButton, c.allAt ? &allAtButton : &ownTempoButton })
        b->setToggleState (true, juce::dontSendNotification);

    for (auto* b : { &saveSetButton, &exportAllButton })
    {
        b->setColour (juce::TextButton::buttonColourId, space::amber);
        addAndMakeVisible (*b);
    }
    stopGoButton.setColour (juce::TextButton::buttonColourId, space::colours::alert);
    addChildComponent (stopGoButton);
    setCaptions();

    // Reached by the user's typing only: the panel's own setText calls pass false and send no
    // change.
    setTempoBox.onTextChange = [this] { trackList.typeSetTempo (setTempoBox.getText()); };
    allAtTempoBox.onTextChange = [this] { trackList.typeAllAtTempo (allAtTempoBox.getText()); };
    gapBox.onChange = [this] { trackList.chooseGap (batch::gapBarsForId (gapBox.getSelectedId())); };
    markersBox.onChange = [this] {
        const auto spacing = (MarkerSpacing) batch::spacingForId (markersBox.getSelectedId());
        trackList.controls.markerSpacing = spacing;
        if (onMarkerSpacing)
            onMarkerSpacing (spacing);
    };
    // Both buttons share one handler that reads aiffButton, so it doesn't matter which of the two
    // was clicked.
    for (auto* b : { &wavButton, &aiffButton })
        b->onClick = [this] {
            trackList.controls.aiff = aiffButton.getToggleState();
            updateControls();
            repaint();
        };
    for (auto* b : { &setFourFour, &exportFourFour })
        b->onClick = [this] { chooseWaltzes (false); };
    for (auto* b : { &setThreeFour, &exportThreeFour })
        b->onClick = [this] { chooseWaltzes (true); };
    for (auto* b : { &ownTempoButton, &allAtButton })
        b->onClick = [this] { trackList.chooseAllAt (allAtButton.getToggleState()); };
    saveSetButton.onClick = [this] { saveLiveSet(); };
    exportAllButton.onClick = [this] { exportAll(); };
    stopGoButton.onClick = [this] { trackList.stopOrGoOn(); };

    setSize (batch::panelWidth, batch::panelHeight (listRows, waltzRowsShown));
    updateControls();
    // Without autoZovo no timer runs, and the panel refreshes only when the track list reports a
    // change or a method here is called.
    if (autoZovo)
        startTimerHz (10);
}

// The timer stops first so that no tick follows. stop() then blocks the message thread until the
// job's thread has ended or the wait is over. The list box loses its model because it is a member
// and outlives this body, while the model is the panel itself.
BatchPanel::~BatchPanel()
{
    stopTimer();
    trackList.stop (closingWaitMs);
    list.setModel (nullptr);
}

// Covers the captions that depend on the language alone. The STOP / GO ON caption also depends on
// the job and comes from updateControls, and the format and meter buttons keep their fixed texts.
void BatchPanel::setCaptions()
{
    setCaption (ownTempoButton, tr ("OWN TEMPO"));
    setCaption (allAtButton, tr ("ALL AT"));
    setCaption (saveSetButton, tr ("SAVE LIVE SET"));
    setCaption (exportAllButton, tr ("EXPORT ALL"));
}

// The menus are retitled before updateControls, whose takeControls reads their selected ids. The
// repaint is needed because paint looks up its translated texts each time it draws.
void BatchPanel::applyLanguage()
{
    retitle (gapBox, gapTexts());
    retitle (markersBox, markerTexts());
    setCaptions();
    updateControls();
    repaint();
}

// Sets the value and the menu together, since takeControls would otherwise overwrite the value
// with the menu's old choice. No notification is sent, so onMarkerSpacing doesn't echo the change
// back to the main window.
void BatchPanel::showMarkerSpacing (MarkerSpacing spacing)
{
    trackList.controls.markerSpacing = spacing;
    markersBox.setSelectedId (batch::idForSpacing (spacing), juce::dontSendNotification);
}

// The two cards show one shared choice, but their pairs are separate radio groups, so both are set
// by hand. This comes before the track list is told, because a change it reports leads to
// takeControls, which reads setThreeFour.
void BatchPanel::chooseWaltzes (bool inThree)
{
    for (auto* b : { &setFourFour, &exportFourFour })
        b->setToggleState (! inThree, juce::dontSendNotification);
    for (auto* b : { &setThreeFour, &exportThreeFour })
        b->setToggleState (inThree, juce::dontSendNotification);
    trackList.chooseWaltzes (inThree);
}

// The tempo texts are left out on purpose of this copy: typing sends them to the track list at
// once, and showCore brings them back.
void BatchPanel::takeControls()
{
    auto& c = trackList.controls;
    c.gapBars = batch::gapBarsForId (gapBox.getSelectedId());
    c.markerSpacing = batch::spacingForId (markersBox.getSelectedId());
    c.aiff = aiffButton.getToggleState();
    c.allAt = allAtButton.getToggleState();
    c.waltzesInThree = setThreeFour.getToggleState();
}

void BatchPanel::showCore()
{
    // A job end writes the median tempo into boxes the user hasn't typed into.
    const auto& c = trackList.controls;
    // Compared first so that a box already showing this text isn't disturbed while the user types.
    // Passing false keeps a tempo written by the track list from counting as typing.
    if (setTempoBox.getText() != c.setTempoText)
        setTempoBox.setText (c.setTempoText, false);
    if (allAtTempoBox.getText() != c.allAtTempoText)
        allAtTempoBox.setText (c.allAtTempoText, false);

    const int count = trackCount();
    // Items are only appended, so an equal count means the same rows. updateContent is needed for
    // new rows only; the repaint below picks up changes inside existing ones.
    if (count != listedCount)
    {
        listedCount = count;
        list.updateContent();
    }
    list.repaint();
    updateControls();
    repaint();
}

int BatchPanel::trackCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) items.size();
}

// Takes the controls first, because controlState applies the rules to the track list's copy of
// them. Safe to call repeatedly: it changes the layout only when the waltz rows come or go, or
// when a refit is still owed.
void BatchPanel::updateControls()
{
    takeControls();
    const auto s = trackList.controlState();
    const bool waltz = s.setWaltzesVisible;

    setFourFour.setVisible (s.setWaltzesVisible);
    setThreeFour.setVisible (s.setWaltzesVisible);
    exportFourFour.setVisible (s.exportWaltzesVisible);
    exportThreeFour.setVisible (s.exportWaltzesVisible);
    if (s.exportWaltzesVisible != exportWaltzesShown)
    {
        exportWaltzesShown = s.exportWaltzesVisible;
        repaint(); // the AUDIO FILES card's hints differ
    }

    // The waltz rows change the panel's height, so the refit is noted as owed and not done on the
    // spot.
    if (waltz != waltzRowsShown)
    {
        waltzRowsShown = waltz;
        relayoutPending = true;
    }
    if (relayoutPending)
    {
        // A minimised window keeps the refit owed, and a later call does it after the window is
        // restored. A panel that has no window yet is refitted at once.
        const auto* peer = getPeer();
        if (peer == nullptr || ! peer->isMinimised())
        {
            relayoutPending = false;
            fitHeight();
            // setSize calls resized() only when the size really changes, so the explicit call
            // places the controls even if the new height equals the old one.
            resized();
            repaint();
            keepOnScreen();
        }
    }

    saveSetButton.setEnabled (s.saveSetEnabled);
    exportAllButton.setEnabled (s.exportAllEnabled);
    allAtTempoBox.setEnabled (s.allAtBoxEnabled);
    allAtTempoBox.setAlpha (s.allAtBoxAlpha);
    setCaption (stopGoButton, s.stopGoCaption);
    stopGoButton.setVisible (s.stopGoVisible);
}

// listRows is set before setSize, because resized() runs inside that call and lays the controls
// out by it.
void BatchPanel::fitHeight()
{
    listRows = batch::listRowsFor (availableHeight, waltzRowsShown);
    setSize (batch::panelWidth, batch::panelHeight (listRows, waltzRowsShown));
}

void BatchPanel::addFiles (const std::vector<juce::File>& files, int leftOut)
{
    trackList.addFiles (files, leftOut); // the track list's change shows the list, the status and the controls
}

// Does nothing while the panel is in no desktop window: without a parent, the top-level component
// is the panel itself.
void BatchPanel::keepOnScreen()
{
    auto* window = getTopLevelComponent();
    if (window == nullptr || window == this || ! window->isOnDesktop())
        return;

    const auto bounds = window->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return;

    const auto user = display->userArea.toNearestInt();
    // With a user area from y 0 to 1040, a window 900 high at y 300 ends at 1200 and moves to 140.
    // One 1030 high would need y 10 but stops at 32, so its top stays in view and its bottom
    // sticks out by 22.
    if (bounds.getBottom() > user.getBottom())
        window->setTopLeftPosition (bounds.getX(), std::max (user.getBottom() - bounds.getHeight(), user.getY() + 32));
}

int BatchPanel::getNumRows()
{
    return trackCount();
}

void BatchPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Rows that aren't warped give an empty File, so a double-click there does nothing.
    const auto file = trackList.fileToOpen (row);
    if (file != juce::File() && onOpenTrack)
        onOpenTrack (file);
}

bool BatchPanel::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return batch::wantsDrop (paths);
}

void BatchPanel::filesDropped (const juce::StringArray& paths, int, int)
{
    // Shown before the walk starts, as its result comes later through the callback. If nothing is
    // found, the callback must replace this text itself, because addFiles isn't called then.
    trackList.setStatus (tr ("Looking for audio files..."), space::amber);
    gathering.start (paths, [this] (std::vector<juce::File> files, int leftOut) {
        if (files.empty())
        {
            const auto s = batch::noAudioStatus();
            trackList.setStatus (s.text, s.colour);
        }
        else
            addFiles (files, leftOut);
    });
}

// The track list calls nothing back for this edit, so the panel refreshes itself.
void BatchPanel::followEdit (const juce::File& file, const Grid& grid)
{
    trackList.followEdit (file, grid);
    list.repaint();
    updateControls();
}

// The analyses are copied before the chooser opens, so tracks warped while it is open don't join
// this set. The chooser is a member because it has to live until its asynchronous answer arrives.
void BatchPanel::saveLiveSet()
{
    takeControls();
    auto start = trackList.prepareLiveSet();
    if (! start.has_value())
        return;

    chooser = std::make_unique<juce::FileChooser> (tr ("Save the batch as a Live Set"), start->proposed, "*.als");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = SafePointer (this), snapshot = std::move (start->snapshot)] (const juce::FileChooser& fc) {
                              if (safe == nullptr)
                                  return;
                              // Options changed while the chooser was open still count, unlike the
                              // list of tracks. The pointer check above covers a panel deleted in
                              // the meantime.
                              safe->takeControls();
                              safe->trackList.saveLiveSetAs (fc.getResult(), snapshot);
                          });
}

void BatchPanel::exportAll()
{
    // The export reads its format, tempo and meter options from the track list, so these are
    // brought up to date first.
    takeControls();
    trackList.exportAll (exportFolder());
}

} // namespace tc
