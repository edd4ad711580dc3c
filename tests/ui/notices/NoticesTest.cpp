/*
 * Drives the update banner and the vocal card as real components: clicks go through the message
 * queue, and opened links are caught by a fake opener. The UpdateCheck fixture joins the updater
 * to the banner: a stub server answers a version, the check's callback feeds announce, and the
 * banner's onSkip is the updater's own skip. A skipped version therefore travels through the
 * settings store into the next check. Language, settings, server base and deadline are shared by
 * the whole process, so tests that change them also have to set them up or put them back.
 */
#include "ui/notices/UpdateNotice.h"
#include "ui/notices/VocalNotice.h"

#include "services/Settings.h"
#include "text/Translations.h"
#include "support/GuiEnvironment.h"
#include "support/FakeOpener.h"
#include "support/StubServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
namespace u = tc::updates;
using tc::test::settle;
using tc::test::StubServer;

juce::String onHost (const juce::String& path)
{
    return "https://" + u::host() + path;
}

// triggerClick only posts the click; the button's handler runs once settle() works through the
// message queue.
void click (juce::Button& b)
{
    b.triggerClick();
    settle();
}

TEST (UpdateNotice, HiddenUntilAnnouncedThenLaidOut)
{
    tc::UpdateNotice notice;
    notice.setBounds (0, 0, 700, 40);
    EXPECT_FALSE (notice.isVisible());

    notice.announce ({ "1.5.1", onHost ("/notes"), "", "" });
    EXPECT_TRUE (notice.isVisible());
    EXPECT_TRUE (notice.whatsNew.isVisible());
    EXPECT_EQ (notice.skip.getBounds(), juce::Rectangle<int> (662, 3, 34, 34));
    EXPECT_EQ (notice.whatsNew.getBounds(), juce::Rectangle<int> (424, 3, 120, 34));

    // The second release replaces the first in the same banner, so its empty page has to hide a
    // WHAT'S NEW button that was already showing.
    notice.announce ({ "1.5.2", "", onHost ("/mac.dmg"), "" });
    EXPECT_EQ (notice.release.version, "1.5.2");
    EXPECT_FALSE (notice.whatsNew.isVisible());
    EXPECT_EQ (notice.download.getBounds(), juce::Rectangle<int> (548, 3, 110, 34));
}

TEST (UpdateNotice, LinksOpenTheNotesPageElseTheMakersSite)
{
    // There is no Linux download: DOWNLOAD opens the page too, and the macOS link never.
    const struct
    {
        // A page that starts with "/" is put on the update host below; the others go in as they
        // stand. Another host or plain http is not opened but replaced by the maker's site.
        const char* page;
        juce::String opened;
    } cases[] = {
        { "/notes?v=1.5.1", onHost ("/notes?v=1.5.1") },
        { "", u::makerSite() },
        { "https://elsewhere.example/notes", u::makerSite() },
        { "http://plain/notes", u::makerSite() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        tc::test::FakeOpener opener;
        tc::UpdateNotice notice;
        notice.setBounds (0, 0, 700, 40);
        const juce::String page (c.page);
        notice.announce ({ "1.5.1", page.startsWith ("/") ? onHost (page) : page, onHost ("/mac.dmg"), onHost ("/win.exe") });
        click (notice.download);
        click (notice.whatsNew);
        // Both buttons lead to the same address, so the order in which the two calls arrive
        // doesn't matter.
        const auto calls = opener.waitForCalls (2);
        ASSERT_EQ (calls.size(), 2u);
        for (const auto& call : calls)
            EXPECT_EQ (call, juce::StringArray (c.opened));
    }
}

TEST (UpdateNotice, SkipHidesAndHandsOverTheRelease)
{
    tc::UpdateNotice notice;
    notice.setBounds (0, 0, 700, 40);
    // An optional tells a handler that never ran from one that was given an empty release.
    std::optional<u::Release> skipped;
    notice.onSkip = [&] (const u::Release& r) {
        EXPECT_FALSE (notice.isVisible()); // hidden before the owner hears of it
        skipped = r;
    };
    notice.announce ({ "1.5.1", "", "", "" });
    click (notice.skip);
    EXPECT_FALSE (notice.isVisible());
    ASSERT_TRUE (skipped);
    EXPECT_EQ (skipped->version, "1.5.1");
}

TEST (UpdateNotice, CaptionsFollowTheLanguage)
{
    tc::UpdateNotice notice;
    tc::setCurrentLanguage (3);
    notice.applyLanguage();
    EXPECT_EQ (notice.download.getButtonText(), tc::tr ("DOWNLOAD"));
    // tr may hand back the key itself, and then the comparison with tr alone would pass on an
    // untranslated caption.
    EXPECT_NE (notice.download.getButtonText(), "DOWNLOAD");
    EXPECT_EQ (notice.skip.getTooltip(), tc::tr ("Skip this version"));
    EXPECT_EQ (notice.skip.getButtonText(), "x");
    // The language outlives this test, so it goes back to English, which also shows that
    // applyLanguage works in both directions.
    tc::setCurrentLanguage (0);
    notice.applyLanguage();
    EXPECT_EQ (notice.whatsNew.getButtonText(), "WHAT'S NEW");
}

// The first alert window on the desktop, if any.
juce::AlertWindow* openAlert()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}

// Runs real update checks into a banner. Each test starts with no skipped version and no recorded
// check.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        tc::setCurrentLanguage (0);
        auto& store = tc::appSettings();
        store.removeValue ("skippedVersion");
        store.removeValue ("lastUpdateCheck");
        u::detail::setDeadlineForTesting (3000);
        owner.setSize (800, 600);
        notice.setBounds (0, 0, 800, 40);
        notice.onSkip = u::skip;
    }

    void TearDown() override
    {
        // The stub server died with the last check() call, so the base must not go on pointing at
        // it.
        u::detail::setBaseForTesting ({});
        u::detail::setDeadlineForTesting (15000);
    }

    // Runs one check against a server answering `version`, until its result is handled.
    void check (const char* version, bool manual)
    {
        // The server lives only as long as this call, which is why the wait for the result has to
        // happen in here too.
        StubServer server (StubServer::Mode::json, juce::String (R"({"tactora":{"version":")") + version
                                                       + R"(","page":")" + onHost ("/notes") + R"(","mac":""}})");
        u::detail::setBaseForTesting (server.base());
        // Removed so that the wait below sees this check's entry and not that of an earlier one.
        tc::appSettings().removeValue ("lastUpdateCheck");
        u::check (manual, &owner, [this] (const u::Release& r) { notice.announce (r); });
        // A failed ASSERT leaves only check(), not the test that called it; the test goes on with
        // its own expectations.
        ASSERT_TRUE (tc::test::pumpUntil ([] { return tc::appSettings().containsKey ("lastUpdateCheck"); }, 8000));
        settle();
    }

    juce::Component owner;
    tc::UpdateNotice notice;
};

TEST_F (UpdateCheck, ANewerReleaseShowsTheBannerUntilSkipped)
{
    check ("1.5.1", false);
    ASSERT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.release.version, "1.5.1");
    EXPECT_TRUE (notice.whatsNew.isVisible());

    click (notice.skip);
    EXPECT_FALSE (notice.isVisible());
    // Read through a new store, so the skipped version must have reached the file and not just
    // memory.
    EXPECT_EQ (tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue ("skippedVersion"), "1.5.1");

    // The skipped version stays silent on its own, and shows when asked for.
    check ("1.5.1", false);
    EXPECT_FALSE (notice.isVisible());
    check ("1.5.1", true);
    EXPECT_TRUE (notice.isVisible());
    // The banner is the whole answer here; a manual check opens an alert as well only if something
    // went wrong.
    EXPECT_EQ (openAlert(), nullptr);
}

TEST_F (UpdateCheck, TheSameVersionAnswersLatestOnlyWhenAsked)
{
    check ("1.5.0", false);
    EXPECT_FALSE (notice.isVisible());
    EXPECT_EQ (openAlert(), nullptr);

    check ("1.5.0", true);
    ASSERT_TRUE (tc::test::pumpUntil ([] { return openAlert() != nullptr; }, 3000));
    auto* alert = openAlert();
    EXPECT_EQ (alert->getName(), "Updates");
    EXPECT_TRUE (alert->getDescription().contains ("You have the latest version of Tactora (1.5.0)."))
        << alert->getDescription();
    EXPECT_FALSE (notice.isVisible());
    // An alert left open would be found by the next openAlert().
    alert->exitModalState (0);
    settle();
}

TEST (VocalNotice, RogerThatSitsRightAndHidesTheCard)
{
    tc::VocalNotice card;
    card.setBounds (0, 0, 600, 120);
    // A juce component starts hidden, so without this the last expectation could pass with no
    // click at all.
    card.setVisible (true);
    // 23 px stay free on the right, 600 - 128 - 23 = 449, and the height is centred, (120 - 40) /
    // 2 = 40.
    EXPECT_EQ (card.roger.getBounds(), juce::Rectangle<int> (449, 40, 128, 40));
    click (card.roger);
    EXPECT_FALSE (card.isVisible());
}
} // namespace
