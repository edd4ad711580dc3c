/*
 * Builds the settings dialog's content and carries each choice to where it takes effect. The
 * constructor loads the stored values into the controls, and from then on a user's change goes
 * through a handler that applies it, stores it and, for language, waveform and placement, tells
 * the owner through a callback. refresh() brings captions and menus up to date after a language
 * change, a folder change or a message from the audio output. Controls are filled without
 * notifications, so only the user's own actions reach the handlers. paint() draws the headings and
 * notes around the controls at fixed positions that resized() has to match.
 */
#include "ui/settings/SettingsPanel.h"

#include "services/AudioOutput.h"
#include "services/Settings.h"
#include "ui/settings/SettingsDecisions.h"
#include "space/Colours.h"
#include "space/Dialog.h"
#include "space/Fonts.h"
#include "space/WaveStyle.h"
#include "text/Translations.h"
#include "services/LivelinkPlacement.h"
#include "platform/UserFolders.h"

namespace tc
{
namespace
{
const juce::Colour background { 0xFF111316 };
const juce::Colour light { 0xFFECE6DA };
constexpr float columnWidth = 452.0f;

void setCaption (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

// Group 0 makes a plain push key. With any other id the key latches, and JUCE turns off its
// siblings with the same id, so one of the group is on at a time.
void setUpKey (juce::Component& parent, juce::TextButton& b, int radioGroup)
{
    b.setColour (juce::TextButton::buttonColourId, space::amber);
    b.setWantsKeyboardFocus (false);
    if (radioGroup != 0)
    {
        b.setClickingTogglesState (true);
        b.setRadioGroupId (radioGroup);
    }
    parent.addAndMakeVisible (b);
}

void text (juce::Graphics& g, const juce::String& s, float height, juce::Colour colour, int x, int y, int w, int h)
{
    g.setColour (colour);
    g.setFont (space::font (height));
    g.drawText (s, x, y, w, h, juce::Justification::centredLeft, true);
}

void heading (juce::Graphics& g, const juce::String& s, int x, int y, int w)
{
    text (g, s, 13.0f, space::amber, x, y, w, 18);
}

// Fitted text in its box; a language that needs more lines than the box holds grows it
// down by `room` px into the space before the next rule, rather than cutting its end.
void fitted (juce::Graphics& g, const juce::String& s, float height, juce::Colour colour, juce::Rectangle<int> box,
             int lines, int room)
{
    const auto f = space::font (height);
    // Only one extra line is granted, however long the text. A note() with 14 px of room goes from
    // 30 px and two lines to 44 px and three. With no room the text isn't measured at all and
    // keeps its box.
    if (room > 0 && space::lineCount (f, s, (float) box.getWidth()) > lines)
    {
        box.setHeight (box.getHeight() + room);
        ++lines;
    }
    g.setColour (colour);
    g.setFont (f);
    g.drawFittedText (s, box, juce::Justification::centredLeft, lines, 1.0f);
}

void note (juce::Graphics& g, const juce::String& s, int x, int y, int room)
{
    fitted (g, s, 12.5f, space::colours::dim, { x, y, (int) columnWidth, 30 }, 2, room);
}

void rule (juce::Graphics& g, int x, int y)
{
    g.setColour (juce::Colour (0x994A4F55));
    g.fillRect (x, y, (int) columnWidth, 1);
}
} // namespace

SettingsPanel::SettingsPanel (AudioOutput& output) : audioOutput (output)
{
    outputMenu.onChange = [this] { outputChanged(); };
    addAndMakeVisible (outputMenu);

    // The names skip tr(), so users can find their own language whatever the current one is. Item
    // ids are the language index plus 1 and have to agree with settingsdialog::languageCode().
    languageMenu.addItem ("English", 1);
    languageMenu.addItem (juce::String::fromUTF8 ("Espa\xc3\xb1ol"), 2);
    languageMenu.addItem (juce::String::fromUTF8 ("\xe4\xb8\xad\xe6\x96\x87\xef\xbc\x88\xe7\xae\x80\xe4\xbd\x93\xef\xbc\x89"), 3);
    languageMenu.addItem (juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), 4);
    languageMenu.setSelectedId (currentLanguage() + 1, juce::dontSendNotification);
    languageMenu.onChange = [this] { languageChanged(); };
    addAndMakeVisible (languageMenu);

    waveformMenu.onChange = [this] { waveformChanged(); };
    addAndMakeVisible (waveformMenu);

    for (auto* b : { &checkNowButton, &chooseButton, &defaultButton })
        setUpKey (*this, *b, 0);
    checkNowButton.onClick = [this] {
        if (onCheckNow)
            onCheckNow();
    };
    chooseButton.onClick = [this] { chooseFolder(); };
    // The refresh re-reads the folder, which decides whether this key stays enabled, and repaints
    // the folder line.
    defaultButton.onClick = [this] {
        setExportFolder (juce::File());
        refresh();
    };

    autoCheckToggle.setToggleState (settings::autoUpdateCheck(), juce::dontSendNotification);
    autoCheckToggle.onClick = [this] { writeSetting ("autoUpdateCheck", autoCheckToggle.getToggleState()); };
    addAndMakeVisible (autoCheckToggle);

    // Two separate groups, so choosing where the clip starts leaves the choice of the track alone.
    for (auto* b : { &withIntroButton, &onTheOneButton })
        setUpKey (*this, *b, 5001);
    for (auto* b : { &newTrackButton, &selectedTrackButton })
        setUpKey (*this, *b, 5002);
    // A radio click first "clicks" the partner it turns off, before the clicked one is on:
    // only the button that ends up on writes.
    for (auto* b : { &withIntroButton, &onTheOneButton, &newTrackButton, &selectedTrackButton })
        b->onClick = [this, b] {
            if (b->getToggleState())
                placementClicked();
        };

    // One key of each pair is switched on here, with the same fallbacks, "intro" and "new", that
    // placementClicked() writes for the first key of each pair. No notification is sent, so
    // opening the dialog writes nothing back.
    const auto& store = appSettings();
    const auto placement = livelink::placementFromCodes (store.getValue ("clipStart", "intro"),
                                                         store.getValue ("sendTo", "new"));
    (placement.clipOnOne ? onTheOneButton : withIntroButton).setToggleState (true, juce::dontSendNotification);
    (placement.toSelected ? selectedTrackButton : newTrackButton).setToggleState (true, juce::dontSendNotification);

    audioOutput.addChangeListener (this);
    refresh();
    // Comes last because it triggers resized(), which places the controls made above.
    setSize (980, 504);
}

SettingsPanel::~SettingsPanel()
{
    // The output is held by reference and must outlive the panel. Staying registered would let a
    // later change message reach a deleted panel.
    audioOutput.removeChangeListener (this);
}

void SettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

// Safe to repeat at any time: it rebuilds the menus from the current state rather than adding to
// them. Everything that is translated into a control is set here, while the texts drawn by paint()
// follow through the final repaint.
void SettingsPanel::refresh()
{
    auto& manager = audioOutput.deviceManager;
    const auto& types = manager.getAvailableDeviceTypes();
    // Falls back to the first device type when none matches the manager's current one; without any
    // type the list stays empty and only the system item is offered.
    juce::AudioIODeviceType* type = types.isEmpty() ? nullptr : types.getFirst();
    for (auto* t : types)
        if (t->getTypeName() == manager.getCurrentAudioDeviceType())
            type = t;
    outputNames.clear();
    if (type != nullptr)
    {
        // JUCE wants a scan before the names are asked for; it is also what makes a newly
        // connected device appear.
        type->scanForDevices();
        outputNames = type->getDeviceNames (false);
    }

    outputMenu.clear (juce::dontSendNotification);
    outputMenu.addItem (tr ("Same as the Mac (follows its sound settings)"), 1);
    outputMenu.addSeparator();
    // Ids follow the position in `outputNames` even where an empty name is skipped: for "A", "",
    // "C" the items are 2 and 4, and outputForItem (4) finds "C" again. Counting the visible items
    // instead would pick the wrong device.
    for (int i = 0; i < outputNames.size(); ++i)
        if (outputNames[i].isNotEmpty())
            outputMenu.addItem (outputNames[i], i + 2);
    const auto selection = settingsdialog::outputSelection (audioOutput.chosen, outputNames);
    // The order matters: selecting an item also writes its text, so the "not connected" text has
    // to come second. Setting a text that matches no item then leaves nothing ticked.
    outputMenu.setSelectedId (selection.itemId, juce::dontSendNotification);
    if (selection.notConnected.isNotEmpty())
        outputMenu.setText (selection.notConnected, juce::dontSendNotification);

    setCaption (checkNowButton, tr ("CHECK NOW"));
    setCaption (chooseButton, tr ("CHOOSE..."));
    setCaption (defaultButton, tr ("DEFAULT"));
    defaultButton.setEnabled (settingsdialog::canRestoreDefault (exportFolder(), defaultExportFolder()));
    setCaption (autoCheckToggle, tr ("Check for updates automatically"));

    // Rebuilt because the first caption is translated. Clearing drops the selection, so it is
    // taken again from the shared style: 0 is item 1, anything else item 2.
    waveformMenu.clear (juce::dontSendNotification);
    waveformMenu.addItem (tr ("3 BAND"), 1);
    waveformMenu.addItem ("RGB", 2);
    waveformMenu.setSelectedId (wave::chosenStyle.load() != 0 ? 2 : 1, juce::dontSendNotification);

    setCaption (withIntroButton, tr ("WITH THE INTRO"));
    setCaption (onTheOneButton, tr ("ON THE 1"));
    setCaption (newTrackButton, tr ("NEW TRACK"));
    setCaption (selectedTrackButton, tr ("SELECTED TRACK"));
    repaint();
}

void SettingsPanel::outputChanged()
{
    // With nothing selected the id is 0 and no device is chosen. Item 1 passes on an empty name,
    // the choice to follow the system.
    if (const auto name = settingsdialog::outputForItem (outputMenu.getSelectedId(), outputNames))
        audioOutput.choose (*name); // its change message refreshes the panel
}

// Picking the current language again does nothing. Otherwise the language is switched first,
// because refresh(), the window title and the owner's callback all depend on what tr() returns
// from then on. Item 3, for example, becomes index 2 and is stored as "zh".
void SettingsPanel::languageChanged()
{
    const int id = languageMenu.getSelectedId();
    if (id - 1 == currentLanguage())
        return;
    setCurrentLanguage (id - 1);
    writeSetting ("language", settingsdialog::languageCode (id));
    refresh();
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->setName (tr ("Tactora Settings"));
    if (onLanguageChanged)
        onLanguageChanged();
}

// Item 2 is style 1, stored as "rgb"; any other selection is style 0, stored as "3band". The
// shared style is set before the callback runs, so the owner can redraw with it straight away.
void SettingsPanel::waveformChanged()
{
    const int style = waveformMenu.getSelectedId() == 2 ? 1 : 0;
    if (style == wave::chosenStyle.load())
        return;
    wave::chosenStyle.exchange (style);
    writeSetting ("waveform", style == 1 ? "rgb" : "3band");
    if (onWaveformChanged)
        onWaveformChanged();
}

void SettingsPanel::chooseFolder()
{
    const auto current = exportFolder();
    // When the export folder is gone, browsing starts from the Tactora folder inside the user's
    // music folder.
    const auto start = current.isDirectory() ? current : platform::userMusicFolder().getChildFile ("Tactora");
    // Held in a member because launchAsync() returns at once and the chooser has to live until the
    // user answers. The safe pointer covers the other side: if the panel is closed first, it turns
    // null and the answer is dropped.
    folderChooser = std::make_unique<juce::FileChooser> (tr ("Choose the export folder"), start, juce::String());
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [safe = juce::Component::SafePointer<SettingsPanel> (this)] (const juce::FileChooser& c) {
                                    if (auto* panel = safe.getComponent())
                                        panel->folderChosen (c.getResult());
                                });
}

void SettingsPanel::folderChosen (const juce::File& folder)
{
    // Cancelling yields an empty file, which is no directory, so the setting stays as it was.
    if (! folder.isDirectory())
        return;
    setExportFolder (folder);
    refresh();
}

// Writes both choices whichever pair was clicked, reading them from the keys, so the stored codes
// match what is shown. They are saved before the callback, and an owner that reads the settings
// there gets the new ones.
void SettingsPanel::placementClicked()
{
    auto& store = appSettings();
    store.setValue ("clipStart", onTheOneButton.getToggleState() ? "one" : "intro");
    store.setValue ("sendTo", selectedTrackButton.getToggleState() ? "selected" : "new");
    store.saveIfNeeded();
    if (onPlacementChanged)
        onPlacementChanged();
}

juce::DialogWindow* SettingsPanel::launch (std::unique_ptr<SettingsPanel> panel, juce::Component* around)
{
    return space::launchDialog (tr ("Tactora Settings"), std::move (panel), around);
}

// Two columns of 452 px start at 24 and 504 in a panel 980 px wide. Paired controls are 221 px
// with a 10 px gap, so the second starts 231 px after the first: 255 and 735. The update row
// splits the same width into 312, 10 and 130. Moving a control means moving its heading, note and
// rule in paint() as well.
void SettingsPanel::resized()
{
    outputMenu.setBounds (24, 44, 452, 34);
    languageMenu.setBounds (24, 190, 221, 34);
    waveformMenu.setBounds (255, 190, 221, 34);
    chooseButton.setBounds (24, 306, 221, 34);
    defaultButton.setBounds (255, 306, 221, 34);
    autoCheckToggle.setBounds (24, 420, 312, 34);
    checkNowButton.setBounds (346, 420, 130, 34);
    withIntroButton.setBounds (504, 44, 221, 34);
    onTheOneButton.setBounds (735, 44, 221, 34);
    newTrackButton.setBounds (504, 170, 221, 34);
    selectedTrackButton.setBounds (735, 170, 221, 34);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (background);

    heading (g, tr ("AUDIO OUTPUT"), 24, 20, 452);
    const auto playingOn = tr ("Playing on:");
    // The device name starts 10 px after the label as measured in the current language and takes
    // what is left of the 452 px, so a longer translation shifts it without overlap.
    const int lw = (int) (space::textWidth (space::font (13.5f), playingOn) + 10.0f);
    text (g, playingOn, 13.5f, space::colours::dim, 24, 92, lw, 20);
    auto* device = audioOutput.deviceManager.getCurrentAudioDevice();
    text (g, device != nullptr ? device->getName() : tr ("no output"), 13.5f,
          device != nullptr ? space::colours::green : space::colours::alert, 24 + lw, 92, 452 - lw, 20);
    // The 20 px box may grow by 14 and then ends at 148, just above the rule at 150.
    fitted (g,
            audioOutput.chosen.isEmpty() ? tr ("When you switch the output on the Mac, Tactora switches with it.")
                                         : tr ("Always this device while it's connected."),
            13.5f, space::colours::dim, { 24, 114, 452, 20 }, 1, 14);
    rule (g, 24, 150);

    heading (g, tr ("LANGUAGE"), 24, 166, 452);
    heading (g, tr ("WAVEFORM"), waveformMenu.getX(), 166, waveformMenu.getWidth());
    rule (g, 24, 240);

    heading (g, tr ("EXPORT FOLDER"), 24, 256, 452);
    const auto folder = exportFolder();
    // Measured in the same 13.5 font and column width that the next statement draws with; if they
    // differed, the path would be cut at the wrong place. The folder is looked up on disk at every
    // paint, so a repaint shows when it has gone missing or come back.
    const auto line = settingsdialog::folderLine (
        folder, folder.isDirectory(), defaultExportFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory),
        [] (const juce::String& s) { return space::textWidth (space::font (13.5f), s); }, columnWidth);
    text (g, line.text, 13.5f, line.found ? light : space::colours::alert, 24, 280, 452, 20);
    // No room to grow here: the note ends at 375 and the rule follows at 380.
    note (g, tr ("EXPORT AUDIO saves here straight away. SAVE LIVE SET starts here."), 24, 345, 0);
    rule (g, 24, 380);

    heading (g, tr ("UPDATES"), 24, 396, 452);
    text (g, settingsdialog::versionLine(), 12.5f, space::colours::dim, 24, 468, 452, 18);

    heading (g, tr ("CLIP START IN LIVE"), 504, 20, 452);
    note (g, tr ("ON THE 1: the clip starts right on the 1, so it snaps to Live's grid. Drag its left edge out for the intro."),
          504, 84, 14);
    rule (g, 504, 130);
    heading (g, tr ("SEND TO ABLETON"), 504, 146, 452);
    // With its 14 px of growth this note ends at 254, above the rule at 256; the note for the clip
    // start ends at 128 above its rule at 130. Moving either rule up means giving less room.
    note (g, tr ("SELECTED TRACK: onto the audio track selected in Live, its 1 on the bar at the playhead (Live "
                 "stopped). A clip in the way: a new track below."),
          504, 210, 14);
    rule (g, 504, 256);
}

} // namespace tc
