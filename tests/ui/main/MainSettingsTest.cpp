// The settings dialog as the main window opens it: one at a time, and its changes reaching
// the window at once.
#include "ui/main/MainComponent.h"

#include "services/Settings.h"
#include "services/Updates.h"
#include "ui/settings/SettingsPanel.h"
#include "space/WaveStyle.h"
#include "text/Translations.h"
#include "support/GuiEnvironment.h"
#include "support/StubServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::pumpUntil;
using tc::test::captioned;
using tc::test::settle;

int windowsOnScreen()
{
    return juce::Desktop::getInstance().getNumComponents();
}

juce::String stored (const char* key)
{
    return tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue (key);
}

class MainSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        tc::setCurrentLanguage (0);
        tc::wave::chosenStyle = 0;
        auto& store = tc::appSettings();
        store.setValue ("language", "en");
        store.setValue ("autoUpdateCheck", false);
        for (const auto* key : { "waveform", "clipStart", "sendTo", "lastUpdateCheck", "skippedVersion" })
            store.removeValue (key);
        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
    }

    void TearDown() override
    {
        main.reset();
        settle();
        tc::setCurrentLanguage (0);
        tc::wave::chosenStyle = 0;
        tc::appSettings().setValue ("language", "en");
        tc::updates::detail::setBaseForTesting ({});
    }

    tc::SettingsPanel* panel() const
    {
        auto* dialog = dynamic_cast<juce::DialogWindow*> (main->getSettingsDialog());
        return dialog != nullptr ? dynamic_cast<tc::SettingsPanel*> (dialog->getContentComponent()) : nullptr;
    }

    std::unique_ptr<tc::MainComponent> main;
};

// The gear button and Ctrl+, open one dialog; asking again brings that one forward; the
// window takes it with it when it goes.
TEST_F (MainSettings, OneDialogAtATime)
{
    const int before = windowsOnScreen();
    captioned (*main, "SETTINGS")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return main->getSettingsDialog() != nullptr; }, 3000));
    auto* dialog = main->getSettingsDialog();
    EXPECT_EQ (dialog->getName(), "Tactora Settings");
    EXPECT_EQ (windowsOnScreen(), before + 1);

    EXPECT_TRUE (main->keyPressed (juce::KeyPress (',', juce::ModifierKeys::commandModifier, 0)));
    main->showSettings();
    settle();
    EXPECT_EQ (main->getSettingsDialog(), dialog);
    EXPECT_EQ (windowsOnScreen(), before + 1);

    main.reset();
    settle();
    EXPECT_EQ (windowsOnScreen(), before);
}

// Japanese re-captions the dialog and the window at once and is stored; the waveform style
// and the placement are stored; choosing what is chosen already writes nothing.
TEST_F (MainSettings, ChangesReachTheWindow)
{
    main->showSettings();
    auto* p = panel();
    ASSERT_NE (p, nullptr);
    int applied = 0;
    main->onLanguageApplied = [&] { ++applied; };

    p->languageMenu.setSelectedId (1, juce::sendNotificationSync); // English already
    EXPECT_EQ (applied, 0);
    p->languageMenu.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (stored ("language"), "ja");
    const auto open = tc::tr ("OPEN"), title = tc::tr ("Tactora Settings"), save = tc::tr ("SAVE LIVE SET");
    EXPECT_NE (open, "OPEN");
    EXPECT_NE (captioned (*main, open), nullptr);
    EXPECT_NE (captioned (*main, save), nullptr);
    EXPECT_EQ (main->getSettingsDialog()->getName(), title);
    EXPECT_EQ (main->getStatusText(), tc::tr ("Drop a track or an acapella."));
    p->languageMenu.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_NE (captioned (*main, "OPEN"), nullptr);
    EXPECT_EQ (stored ("language"), "en");

    p->waveformMenu.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (tc::wave::chosenStyle.load(), 1);
    EXPECT_EQ (stored ("waveform"), "rgb");

    p->onTheOneButton.triggerClick();
    settle();
    EXPECT_EQ (stored ("clipStart"), "one");
    EXPECT_EQ (stored ("sendTo"), "new");
}

// CHECK NOW asks the update server; a newer release shows in the window's banner.
TEST_F (MainSettings, CheckNowShowsANewerRelease)
{
    tc::test::StubServer server (tc::test::StubServer::Mode::json,
                                 R"({"tactora":{"version":"1.5.1","page":"","mac":""}})");
    tc::updates::detail::setBaseForTesting (server.base());
    main->showSettings();
    auto* p = panel();
    ASSERT_NE (p, nullptr);
    EXPECT_FALSE (main->getUpdateNotice().isVisible());
    p->checkNowButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return main->getUpdateNotice().isVisible(); }, 8000));
    EXPECT_EQ (main->getUpdateNotice().release.version, "1.5.1");
    EXPECT_EQ (server.requests.load(), 1);
}

} // namespace
