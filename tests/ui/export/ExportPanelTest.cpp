/*
 * Drives the real export dialog as a user would, by typing, clicking and pressing Return, and
 * records what it hands to its callback. Rig builds a panel on an invented analysis, launches it
 * and lets the message loop settle after each action, because clicks and closing take effect
 * there. The choices live in a settings store that the tests share, so freshStore() comes before a
 * panel is built, which reads them as it starts. A closed dialog takes its panel with it, so a
 * test asks open() or expects the dialog to stay before it touches the panel again.
 */
#include "ui/export/ExportPanel.h"

#include "services/Settings.h"
#include "text/Translations.h"
#include "support/GuiEnvironment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using tc::ExportPanel;
using tc::test::settle;
using Format = tc::audioexport::Format;

// Beats every 60 / bpm seconds from time 0, the 1 at index `one`: `one` beats of intro,
// so `one` = 4 is one intro bar in 4/4 and two in 3/4.
tc::Analysis groove (double bpm, int one = 0, int beatsPerBar = 4, int count = 200)
{
    tc::Analysis a;
    // Only a path: no audio is written or read for these tests.
    a.file = juce::File ("/music/Groove.wav");
    a.sampleRate = 44100;
    a.grid.tempo = bpm;
    a.grid.one = one;
    a.grid.beatsPerBar = beatsPerBar;
    for (int i = 0; i < count; ++i)
        a.grid.beats.push_back (60.0 / bpm * i);
    return a;
}

// A 1 set every `every` beats: a bar of that length each time, a long odd-bar list.
tc::Analysis manyOddBars (int beatsPerBar, int every)
{
    auto a = groove (120, 0, beatsPerBar, 600);
    // Starts at `every` because beat 0 is already the 1. With every = 5 the ones fall on 5, 10 and
    // so on up to 595, far more odd bars than the panel has lines for.
    for (int i = every; i < 600; i += every)
        a.grid.setOnes.push_back (i);
    return a;
}

// The members stand in the order of the callback's arguments, since Rig fills them by position.
struct Export
{
    Format format;
    double tempo;
    bool keepIntro;
    int meter;
};

// The panel in its dialog, as the main window opens it, with every export recorded.
class Rig
{
public:
    // With listen false the callback stays empty, for the case where nobody set one.
    explicit Rig (const tc::Analysis& analysis, bool listen = true)
    {
        auto p = std::make_unique<ExportPanel> (analysis);
        // Taken before the move below, after which p is null. The callback too has to be in place
        // before the panel is handed over.
        panel = p.get();
        if (listen)
            p->onExport = [this] (Format f, double t, bool k, int m) { exports.push_back ({ f, t, k, m }); };
        dialog = ExportPanel::launch (std::move (p), nullptr);
    }

    ~Rig()
    {
        // Null when the test has already closed the dialog. Otherwise it is closed here and the
        // loop run once more, because the callback writes to this Rig and must not outlive it.
        if (auto* d = dialog.getComponent())
            d->exitModalState (0);
        settle();
    }

    void type (const juce::String& text)
    {
        // Selecting all makes the insertion replace the old text, and inserting at the caret
        // passes the field's input filter as typing does.
        panel->tempoField.selectAll();
        panel->tempoField.insertTextAtCaret (text);
        settle();
    }

    void pressReturn()
    {
        // Handed straight to the field, so the test doesn't depend on keyboard focus.
        panel->tempoField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();
    }

    void click (juce::Button& b)
    {
        // triggerClick only posts the click; it is carried out while the loop settles.
        b.triggerClick();
        settle();
    }

    bool open()
    {
        // Closing ends in the message loop, so pending messages run first. The pointer turns null
        // once the dialog is deleted.
        settle();
        return dialog != nullptr;
    }

    juce::Component::SafePointer<ExportPanel> panel;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    std::vector<Export> exports;
};

// Removes the keys the panel saves, so that each test starts from the defaults. The store returned
// is the one the panel writes to, and tests read it back after an export.
juce::PropertiesFile& freshStore()
{
    tc::test::temporaryHome();
    auto& store = tc::appSettings();
    for (const auto* key : { "exportFormat", "exportIntro", "exportWaltzMeter" })
        store.removeValue (key);
    return store;
}

TEST (ExportPanel, TheTempoFieldTakesSevenDigitsOrSeparators)
{
    freshStore();
    Rig rig (groove (127.6));
    EXPECT_EQ (rig.panel->tempoField.getText(), "128");

    // The eighth digit is dropped and the first seven stay.
    rig.type ("12345678");
    EXPECT_EQ (rig.panel->tempoField.getText(), "1234567");
    // Characters that aren't allowed are left out one by one; the rest of the insertion still goes
    // in.
    rig.type ("12a,5 ");
    EXPECT_EQ (rig.panel->tempoField.getText(), "12,5");
}

TEST (ExportPanel, ExportIsEnabledOnlyForAllowedTempos)
{
    freshStore();
    Rig rig (groove (120));
    const struct
    {
        const char* typed;
        bool enabled;
    } cases[] = { { "120,5", true }, { "abc", false }, { "59.99", false }, { "60", true },
                  { "240", true },   { "240.1", false }, { "", false },    { "144", true } };
    // One dialog serves all rows, so EXPORT also has to come back on after an invalid tempo, as
    // from "59.99" to "60".
    for (const auto& c : cases)
    {
        rig.type (c.typed);
        EXPECT_EQ (rig.panel->exportButton.isEnabled(), c.enabled) << c.typed;
        EXPECT_EQ (rig.panel->tempoValid(), c.enabled) << c.typed;
    }

    // Return on an invalid tempo does nothing.
    rig.type ("59");
    rig.pressReturn();
    EXPECT_TRUE (rig.exports.empty());
    EXPECT_TRUE (rig.open());
}

TEST (ExportPanel, ABigJumpAsksFirst)
{
    freshStore();
    tc::setCurrentLanguage (0);
    const struct
    {
        double own;
        const char* typed;
        bool asks;
        const char* headline;
    } cases[] = {
        { 120, "144", false, "" },
        { 120, "144.01", true, "Easy on the throttle!" },
        { 120, "90", true, "Easy on the brakes!" },
        { 124, "148,8", false, "" }, // exactly 20 % at 124 BPM, as at 120
        { 124, "148.81", true, "Easy on the throttle!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // A new dialog for each row, since an accepted tempo closes it.
        Rig rig (groove (c.own));
        rig.type (c.typed);
        rig.pressReturn();
        if (c.asks)
        {
            // An ASSERT, because the panel is used right below and would be gone with a closed
            // dialog.
            ASSERT_TRUE (rig.open());
            EXPECT_TRUE (rig.exports.empty());
            const auto& card = rig.panel->throttleCard;
            EXPECT_TRUE (card.isVisible());
            EXPECT_EQ (tc::exportdialog::headline (card.fromBpm, card.toBpm), c.headline);
            EXPECT_DOUBLE_EQ (card.fromBpm, c.own);
            EXPECT_EQ (card.punchItButton.getButtonText(), "PUNCH IT");
        }
        else
        {
            EXPECT_FALSE (rig.open());
            ASSERT_EQ (rig.exports.size(), 1u);
            // The tempo is handed over as typed and not rounded: "148,8" arrives as 148.8.
            EXPECT_DOUBLE_EQ (rig.exports[0].tempo, tc::exportdialog::parseTempo (c.typed));
        }
    }
}

TEST (ExportPanel, BackOffStaysAndPunchItExports)
{
    freshStore();
    Rig rig (groove (120));
    // Half as fast again: inside the limit of 240, but well over 20 %.
    rig.type ("180");
    rig.click (rig.panel->exportButton);
    ASSERT_TRUE (rig.panel->throttleCard.isVisible());

    // Neither Return nor EXPORT gets past the card.
    rig.pressReturn();
    rig.click (rig.panel->exportButton);
    EXPECT_TRUE (rig.exports.empty());

    rig.click (rig.panel->throttleCard.backOffButton);
    EXPECT_FALSE (rig.panel->throttleCard.isVisible());
    EXPECT_TRUE (rig.open());
    EXPECT_TRUE (rig.exports.empty());

    // The typed 180 is still in the field, and backing off once doesn't count as an answer: the
    // card comes up again.
    rig.pressReturn();
    ASSERT_TRUE (rig.panel->throttleCard.isVisible());
    rig.click (rig.panel->throttleCard.punchItButton);
    EXPECT_FALSE (rig.open());
    ASSERT_EQ (rig.exports.size(), 1u);
    EXPECT_DOUBLE_EQ (rig.exports[0].tempo, 180.0);
}

TEST (ExportPanel, ConfirmWritesTheChoicesAndHandsThemOver)
{
    freshStore();
    Rig rig (groove (120, 4)); // one intro bar
    EXPECT_TRUE (rig.panel->wavButton.getToggleState());
    EXPECT_TRUE (rig.panel->keepIntroButton.isEnabled());
    EXPECT_FALSE (rig.panel->keepIntroButton.getToggleState());
    EXPECT_FALSE (rig.panel->fourFourButton.isVisible());

    rig.click (rig.panel->aiffButton);
    rig.click (rig.panel->keepIntroButton);
    EXPECT_FALSE (rig.panel->wavButton.getToggleState());
    EXPECT_EQ (rig.panel->introBarsChosen(), 1);
    // About 4 % up, so Return exports without the card.
    rig.type ("125");
    rig.pressReturn();

    ASSERT_EQ (rig.exports.size(), 1u);
    EXPECT_EQ (rig.exports[0].format, Format::aiff);
    EXPECT_DOUBLE_EQ (rig.exports[0].tempo, 125.0);
    EXPECT_TRUE (rig.exports[0].keepIntro);
    EXPECT_EQ (rig.exports[0].meter, 4);
    // A second store opened on the same file shows that the choices were written out and aren't
    // just held in memory.
    const auto saved = tc::app::detail::makeSettingsStore (tc::settingsFile());
    EXPECT_EQ (saved->getValue ("exportFormat"), "aiff");
    EXPECT_TRUE (tc::settings::exportIntro (*saved));
    // A song in 4 offers no choice of meter, so it must not save one.
    EXPECT_FALSE (saved->containsKey ("exportWaltzMeter"));

    // The next dialog starts from what was written.
    Rig next (groove (120, 4));
    EXPECT_TRUE (next.panel->aiffButton.getToggleState());
    EXPECT_TRUE (next.panel->keepIntroButton.getToggleState());
}

TEST (ExportPanel, WithoutAnIntroKeepTheIntroIsOffAndItsSettingStays)
{
    auto& store = freshStore();
    // The setting asks for the intro, but with the 1 on the first beat there is none to keep.
    store.setValue ("exportIntro", "true");
    Rig rig (groove (120, 0));
    EXPECT_FALSE (rig.panel->keepIntroButton.isEnabled());
    EXPECT_FALSE (rig.panel->keepIntroButton.getToggleState());
    rig.pressReturn();
    ASSERT_EQ (rig.exports.size(), 1u);
    EXPECT_FALSE (rig.exports[0].keepIntro);
    // The toggle was off only for want of an intro. Saving that would switch the choice off for
    // the next song that has one.
    EXPECT_EQ (store.getValue ("exportIntro"), "true");
}

TEST (ExportPanel, AWaltzCountsItsIntroInItsMeter)
{
    auto& store = freshStore();
    store.setValue ("exportWaltzMeter", 3);
    store.setValue ("exportIntro", true);
    tc::setCurrentLanguage (0);
    Rig rig (groove (120, 4, 3)); // four beats before the 1: one bar in 4/4, two in 3/4
    // Good only while the dialog is open, so nothing after Return uses it.
    auto& p = *rig.panel;
    EXPECT_TRUE (p.fourFourButton.isVisible());
    EXPECT_TRUE (p.threeFourButton.getToggleState());
    // Four beats fill one bar of three and part of a second, and the part counts as a whole bar.
    EXPECT_EQ (p.introBarsChosen(), 2);
    EXPECT_EQ (p.keepIntroButton.getTooltip(), tc::exportdialog::introTip (2));

    rig.click (p.fourFourButton);
    EXPECT_EQ (p.introBarsChosen(), 1);
    EXPECT_EQ (p.keepIntroButton.getTooltip(), tc::exportdialog::introTip (1));
    rig.click (p.keepIntroButton);
    EXPECT_EQ (p.introBarsChosen(), 0);
    EXPECT_EQ (p.keepIntroButton.getTooltip(), tc::exportdialog::introTip (1)); // the tip ignores the toggle

    rig.pressReturn();
    ASSERT_EQ (rig.exports.size(), 1u);
    EXPECT_EQ (rig.exports[0].meter, 4);
    EXPECT_EQ (store.getIntValue ("exportWaltzMeter"), 4);
    // This song has an intro, so switching it off was a choice and is saved, unlike in the test
    // above.
    EXPECT_FALSE (tc::settings::exportIntro (store));
}

TEST (ExportPanel, Heights)
{
    freshStore();
    auto shortList = groove (120);
    // The ones fall on 0, 4, 8 and 12 and then on 17, so the bar from 12 is one beat too long.
    shortList.grid.setOnes = { 17 }; // one 5-beat bar: one line, three reserved
    auto waltzWithBars = manyOddBars (3, 4);
    const struct
    {
        const char* name;
        tc::Analysis analysis;
        // 380 for the plain panel, 96 more for a waltz's meter choice, and 52 to 196 for the odd
        // bars.
        int height;
    } cases[] = {
        { "plain", groove (120), 380 },
        { "waltz", groove (120, 0, 3), 476 },
        { "one odd bar", shortList, 380 + 52 },
        { "long odd-bar list", manyOddBars (4, 5), 380 + 196 },
        { "waltz with a long list", waltzWithBars, 476 + 196 },
    };
    for (const auto& c : cases)
    {
        // Built without a dialog: the size is already set by the constructor.
        ExportPanel panel (c.analysis);
        EXPECT_EQ (panel.getWidth(), 500) << c.name;
        EXPECT_EQ (panel.getHeight(), c.height) << c.name;
    }
}

TEST (ExportPanel, CancelAndAMissingCallbackJustClose)
{
    freshStore();
    {
        // The block ends this Rig before the next dialog opens.
        Rig rig (groove (120));
        rig.click (rig.panel->cancelButton);
        EXPECT_FALSE (rig.open());
        EXPECT_TRUE (rig.exports.empty());
    }
    {
        // Calling an empty std::function throws, so the panel has to look before it calls.
        Rig rig (groove (120), false);
        rig.click (rig.panel->exportButton);
        EXPECT_FALSE (rig.open());
    }
}
} // namespace
