/*
 * Works the settings panel through its own controls and looks for the effect in the live state, in
 * the settings file and in the callbacks to the owner. The audio output runs on fake devices with
 * a watcher that probes every 10 ms, so an unplugged device reaches the menu as it would in use.
 * Menu choices are sent synchronously and can be checked at once; button clicks and device changes
 * need the message loop to run first. Language, waveform style and settings are shared by the
 * process, so the fixture resets them.
 */
#include "ui/settings/SettingsPanel.h"

#include "services/AudioOutput.h"
#include "services/Settings.h"
#include "space/WaveStyle.h"
#include "text/Translations.h"
#include "support/GuiEnvironment.h"
#include "support/FakeAudioDevices.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::settle;

// A new store loads the file as it is now, so a value found here was really saved. It doesn't
// follow later writes: take a new one after each change.
std::unique_ptr<juce::PropertiesFile> onDisk()
{
    return tc::app::detail::makeSettingsStore (tc::settingsFile());
}

// The panel over an audio output on stand-in devices, as the main window would open it.
class SettingsPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        tc::setCurrentLanguage (0);
        tc::wave::chosenStyle = 0;
        auto& store = tc::appSettings();
        for (const auto* key : { "audioOutput", "language", "waveform", "exportFolder", "clipStart", "sendTo",
                                 "autoUpdateCheck" })
            store.removeValue (key);
        // The removals have to reach the file too, since onDisk() reads that and not the shared
        // store.
        store.saveIfNeeded();

        // The second argument picks the system's default device, here Speakers.
        system.set ({ "Speakers", "Headphones", "USB" }, 0);
        manager.addAudioDeviceType (std::make_unique<tc::test::FakeType> (system));
        ASSERT_EQ (manager.initialise (0, 2, nullptr, false), "");
        tc::platform::OutputWatcher::Options o;
        o.intervalMs = 10;
        o.probe = [this] { return juce::String (system.version.load()); };
        // Types made later look at the same fake system as the one given to the manager, so one
        // system.set() changes what both report.
        o.makeType = [this] (const juce::String&) { return std::make_unique<tc::test::FakeType> (system); };
        output = std::make_unique<tc::AudioOutput> (manager, o);
    }

    void TearDown() override
    {
        // The pointer is null if the test opened no dialog or the dialog is already gone.
        if (auto* d = dialog.getComponent())
            d->exitModalState (0);
        settle();
        // The panel holds a reference to the output, so a dialog's panel goes with settle() above
        // and a bare one here, both before the output.
        panel.reset();
        output.reset();
        tc::setCurrentLanguage (0);
        tc::wave::chosenStyle = 0;
    }

    tc::SettingsPanel& makePanel()
    {
        // The callbacks only count, so a test can tell one notification from none or two.
        panel = std::make_unique<tc::SettingsPanel> (*output);
        panel->onLanguageChanged = [this] { ++languageCalls; };
        panel->onWaveformChanged = [this] { ++waveformCalls; };
        panel->onPlacementChanged = [this] { ++placementCalls; };
        panel->onCheckNow = [this] { ++checkCalls; };
        return *panel;
    }

    // The panel inside its dialog, owned by the dialog.
    tc::SettingsPanel& openDialog()
    {
        makePanel();
        // Taken before the move, which leaves the member empty; the reference returned is good
        // only while the dialog lives.
        auto* p = panel.get();
        dialog = tc::SettingsPanel::launch (std::move (panel), nullptr);
        return *p;
    }

    void click (juce::Button& b)
    {
        b.triggerClick();
        settle();
    }

    // Members are destroyed from the last to the first, so the fake system outlives the manager
    // whose device type refers to it.
    tc::test::FakeSystem system;
    juce::AudioDeviceManager manager;
    std::unique_ptr<tc::AudioOutput> output;
    std::unique_ptr<tc::SettingsPanel> panel;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    int languageCalls = 0, waveformCalls = 0, placementCalls = 0, checkCalls = 0;
};

TEST_F (SettingsPanelTest, TheOutputMenuListsTheDevicesAndChooses)
{
    auto& p = makePanel();
    EXPECT_EQ (p.getWidth(), 980);
    EXPECT_EQ (p.getHeight(), 504);
    // The system entry and the three devices.
    ASSERT_EQ (p.outputMenu.getNumItems(), 4);
    EXPECT_EQ (p.outputMenu.getItemText (0), "Same as the system (follows its sound settings)");
    EXPECT_EQ (p.outputMenu.getItemText (3), "USB");
    EXPECT_EQ (p.outputMenu.getItemId (3), 4);
    EXPECT_EQ (p.outputMenu.getSelectedId(), 1);

    // The synchronous notification runs the panel's handler before this call returns, so the
    // choice, the device and the file can be checked without pumping.
    p.outputMenu.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (output->chosen, "USB");
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "USB");
    EXPECT_EQ (onDisk()->getValue ("audioOutput"), "USB");
    // The selection must also survive whatever the change of device has queued for the menu.
    settle();
    EXPECT_EQ (p.outputMenu.getSelectedId(), 4);

    p.outputMenu.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (output->chosen, "");
    // An empty choice opens the system's default, which is Speakers.
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "Speakers");
}

TEST_F (SettingsPanelTest, AChosenDeviceThatIsGoneShowsNotConnected)
{
    auto& p = makePanel();
    // Chosen on the output and not in the menu, so the menu has to follow a change made elsewhere.
    output->choose ("USB");
    settle();
    ASSERT_EQ (p.outputMenu.getSelectedId(), 4);

    system.set ({ "Speakers", "Headphones" }, 1); // unplugged
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return p.outputMenu.getText() == "USB (not connected)"; }, 3000));
    // The missing device is shown as text only and is not an item: no id is selected, and the list
    // holds the system entry and the two devices left.
    EXPECT_EQ (p.outputMenu.getSelectedId(), 0);
    EXPECT_EQ (p.outputMenu.getNumItems(), 3);
    EXPECT_EQ (output->chosen, "USB");
}

TEST_F (SettingsPanelTest, JapaneseRecaptionsAtOnceAndWritesJa)
{
    // Opened in its dialog, because the window title has to change language along with the panel.
    auto& p = openDialog();
    ASSERT_NE (dialog.getComponent(), nullptr);
    EXPECT_EQ (dialog->getName(), "Tactora Settings");
    EXPECT_EQ (p.checkNowButton.getButtonText(), "CHECK NOW");

    // Menu ids are one above the language numbers: item 4 is language 3.
    p.languageMenu.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (tc::currentLanguage(), 3);
    EXPECT_EQ (onDisk()->getValue ("language"), "ja");
    EXPECT_EQ (languageCalls, 1);
    const juce::String translated[] = { p.checkNowButton.getButtonText(), p.chooseButton.getButtonText(),
                                        p.onTheOneButton.getButtonText(), p.autoCheckToggle.getButtonText(),
                                        p.waveformMenu.getItemText (0), p.outputMenu.getItemText (0),
                                        dialog->getName() };
    // In the same order as the texts above. The first output entry is translated from the key that
    // says "Mac", though its English caption reads "Same as the system".
    const juce::String keys[] = { "CHECK NOW", "CHOOSE...", "ON THE 1", "Check for updates automatically", "3 BAND",
                                  "Same as the Mac (follows its sound settings)", "Tactora Settings" };
    for (size_t i = 0; i < std::size (keys); ++i)
    {
        EXPECT_EQ (translated[i], tc::tr (keys[i])) << keys[i];
        // A missing translation would give the key back and still equal tr(key), so the text must
        // differ from the key as well.
        EXPECT_NE (translated[i], keys[i]) << keys[i];
    }
    EXPECT_EQ (p.languageMenu.getItemText (0), "English"); // the languages keep their own names

    // The language already in use writes nothing and tells nobody.
    tc::appSettings().setValue ("language", "untouched");
    // Changed behind the panel's back: the menu still stands on Japanese, so picking item 1 is a
    // real change for the menu but not for the language.
    tc::setCurrentLanguage (0);
    p.languageMenu.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (tc::appSettings().getValue ("language"), "untouched");
    EXPECT_EQ (languageCalls, 1);
}

TEST_F (SettingsPanelTest, TheWaveformIsWrittenOnlyWhenItChanges)
{
    auto& p = makePanel();
    EXPECT_EQ (p.waveformMenu.getSelectedId(), 1);
    EXPECT_EQ (p.waveformMenu.getItemText (1), "RGB");

    // Item 2 is style 1, one below its id as with the languages, and is stored by name, not by
    // number.
    p.waveformMenu.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (tc::wave::chosenStyle.load(), 1);
    EXPECT_EQ (onDisk()->getValue ("waveform"), "rgb");
    EXPECT_EQ (waveformCalls, 1);

    // The style already in use is not written again, whatever the menu showed.
    tc::wave::chosenStyle = 0;
    tc::appSettings().removeValue ("waveform");
    // The menu still stands on item 2, so its handler does run; it has to compare with the style
    // in use and stop there.
    p.waveformMenu.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (tc::appSettings().containsKey ("waveform"));
    EXPECT_EQ (waveformCalls, 1);

    p.refresh();
    EXPECT_EQ (p.waveformMenu.getSelectedId(), 1);
}

TEST_F (SettingsPanelTest, TheExportFolderAndDefault)
{
    tc::test::TempFolder elsewhere;
    auto& p = makePanel();
    EXPECT_FALSE (p.defaultButton.isEnabled());

    // Stands in for the file chooser's answer. A folder that doesn't exist is turned down and the
    // old one stays.
    p.folderChosen (elsewhere.file ("not there"));
    EXPECT_FALSE (p.defaultButton.isEnabled());
    EXPECT_EQ (tc::exportFolder(), tc::defaultExportFolder());

    p.folderChosen (elsewhere.folder);
    EXPECT_EQ (tc::exportFolder(), elsewhere.folder);
    EXPECT_EQ (onDisk()->getValue ("exportFolder"), elsewhere.folder.getFullPathName());
    EXPECT_TRUE (p.defaultButton.isEnabled());

    click (p.defaultButton);
    // DEFAULT removes the key and doesn't write the standard path, so the setting goes back to
    // being unset.
    EXPECT_FALSE (onDisk()->containsKey ("exportFolder"));
    EXPECT_EQ (tc::exportFolder(), tc::defaultExportFolder());
    EXPECT_FALSE (p.defaultButton.isEnabled());
}

TEST_F (SettingsPanelTest, PlacementButtonsWriteBothKeys)
{
    // The blanks around the stored value are ignored when it is read. clipStart is not set at all,
    // which gives WITH INTRO.
    tc::appSettings().setValue ("sendTo", " selected ");
    auto& p = makePanel();
    EXPECT_TRUE (p.withIntroButton.getToggleState());
    EXPECT_TRUE (p.selectedTrackButton.getToggleState());

    click (p.onTheOneButton);
    EXPECT_TRUE (p.onTheOneButton.getToggleState());
    EXPECT_FALSE (p.withIntroButton.getToggleState());
    auto saved = onDisk();
    EXPECT_EQ (saved->getValue ("clipStart"), "one");
    // The click on the other pair wrote this key too, now without its blanks.
    EXPECT_EQ (saved->getValue ("sendTo"), "selected");
    EXPECT_EQ (placementCalls, 1);

    click (p.newTrackButton);
    // Opened again, as the store from before the click still holds the old values.
    saved = onDisk();
    EXPECT_EQ (saved->getValue ("clipStart"), "one");
    EXPECT_EQ (saved->getValue ("sendTo"), "new");
    EXPECT_EQ (placementCalls, 2);
}

TEST_F (SettingsPanelTest, TheUpdateSwitchAndCheckNow)
{
    auto& p = makePanel();
    // With no key stored, automatic checking is on.
    EXPECT_TRUE (p.autoCheckToggle.getToggleState());
    click (p.autoCheckToggle);
    EXPECT_FALSE (tc::settings::autoUpdateCheck (*onDisk()));
    click (p.checkNowButton);
    // The panel doesn't show a result itself; it passes the request to its owner, once per click.
    EXPECT_EQ (checkCalls, 1);
}
} // namespace
