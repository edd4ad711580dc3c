/*
 * Checks the plain functions that turn stored settings, typed tempo text, batch state and free
 * height into values for the batch panel's controls. The tests run tables of cases through them
 * and compare return values, so no window is built. Settings go in through a fresh
 * juce::PropertySet, panel state through a ControlInputs struct, and tracks as hand-made Analysis
 * objects.
 */
#include "batch/PanelRules.h"

#include "BatchFixtures.h"
#include "writers/ExportNaming.h"

#include <gtest/gtest.h>

using namespace tc::batch;

TEST (PanelRules, TempoBoxes)
{
    struct Case
    {
        const char* text;
        double value;
        bool valid;
    };
    // A comma reads as a decimal point, and reading stops at a second separator: "99,9,9" gives
    // 99.9 and "1.2.3" gives 1.2. Text without a leading number gives 0. Validity is judged on the
    // number alone, from 40 to 250 with both ends included, so "1.2.3" fails for being too small,
    // not for its form.
    const Case cases[] = {
        { "120", 120.0, true },    { "39,5", 39.5, false }, { "120,", 120.0, true }, { "", 0.0, false },
        { "40", 40.0, true },      { "250", 250.0, true },  { "250,01", 250.01, false }, { ",5", 0.5, false },
        { "1.2.3", 1.2, false },   { "99,9,9", 99.9, true }, { "abc", 0.0, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (tempoBoxValue (c.text), c.value) << c.text;
        EXPECT_EQ (tempoValid (tempoBoxValue (c.text)), c.valid) << c.text;
    }
}

TEST (PanelRules, ControlsStartFromTheSettings)
{
    struct Case
    {
        const char *gap, *waltzes, *tempo, *format;
        int gapBars;
        bool inThree, allAt, aiff;
    };
    // A null leaves its key out of the store, so the first row pins the defaults. A stored gap of
    // 12 falls back to 8 bars, while 0, 4 and 16 are kept as they are.
    const Case cases[] = {
        { nullptr, nullptr, nullptr, nullptr, 8, false, false, false },
        { "12", "3", "one", "aiff", 8, true, true, true },
        { "0", "4", "own", "wav", 0, false, false, false },
        { "16", "5", " one", "AIFF", 16, false, false, false }, // exact words only
        { "4", "3", "One", "aiff ", 4, true, false, false },
    };
    for (const auto& c : cases)
    {
        // The store is new for each case; a shared one would carry a key from the row before into
        // a row that leaves it out.
        juce::PropertySet store;
        const std::pair<const char*, const char*> values[] = {
            { "batchGap", c.gap }, { "batchWaltzes", c.waltzes }, { "batchTempo", c.tempo }, { "exportFormat", c.format }
        };
        for (const auto& [key, value] : values)
            if (value != nullptr)
                store.setValue (key, value);
        const auto controls = controlsFromSettings (store);
        EXPECT_EQ (controls.gapBars, c.gapBars);
        EXPECT_EQ (controls.waltzesInThree, c.inThree);
        EXPECT_EQ (controls.allAt, c.allAt);
        EXPECT_EQ (controls.aiff, c.aiff);
        // These three don't depend on the four keys, so they hold the same start values in all
        // rows.
        EXPECT_EQ (controls.setTempoText, "120");
        EXPECT_EQ (controls.allAtTempoText, "120");
        EXPECT_EQ (controls.markerSpacing, 0);
    }
    // JUCE combo boxes use id 0 for "nothing selected", so ids start at 1: spacing 1 is id 2 and
    // spacing 2 is id 3. The unlisted 12 bars map to id 3.
    EXPECT_EQ (gapIdForBars (12), 3);
    EXPECT_EQ (gapBarsForId (1), 0);
    EXPECT_EQ (gapBarsForId (4), 16);
    EXPECT_EQ (spacingForId (3), 2);
    EXPECT_EQ (idForSpacing (1), 2);
}

TEST (PanelRules, EnableRules)
{
    tc::test::LanguageScope english (0);
    struct Case
    {
        const char* name;
        bool busy, usable, waltz, job, autoZovo, aiff, allAt;
        const char *setTempo, *allAtTempo;
        bool save, exportAll, setRows, exportRows, stopGo;
        const char* caption;
    };
    // The two tempo boxes block different buttons: "39,5" in the set box turns off saving but not
    // exporting, and 300 in the ALL AT box turns off exporting while ALL AT is chosen. The STOP /
    // GO ON button shows for a running job, or for waiting tracks while autoZovo is on.
    const Case cases[] = {
        { "idle with a usable track", false, true, false, false, true, false, false, "120", "120", true, true, false, false, false, "GO ON" },
        { "waiting tracks", true, true, false, false, true, false, false, "120", "120", false, false, false, false, true, "GO ON" },
        { "waiting without autoZovo", true, true, false, false, false, false, false, "120", "120", false, false, false, false, false, "GO ON" },
        { "a job runs", false, true, false, true, true, false, false, "120", "120", false, false, false, false, true, "STOP" },
        { "nothing usable", false, false, false, false, true, false, false, "120", "120", false, false, false, false, false, "GO ON" },
        { "set tempo 39,5", false, true, false, false, true, false, false, "39,5", "120", false, true, false, false, false, "GO ON" },
        { "own tempo ignores an empty ALL AT", false, true, false, false, true, false, false, "120", "", true, true, false, false, false, "GO ON" },
        { "ALL AT 300", false, true, false, false, true, false, true, "120", "300", true, false, false, false, false, "GO ON" },
        { "a waltz, WAV", false, true, true, false, true, false, false, "120", "120", true, true, true, true, false, "GO ON" },
        { "a waltz, AIFF", false, true, true, false, true, true, false, "120", "120", true, true, true, false, false, "GO ON" },
    };
    for (const auto& c : cases)
    {
        ControlInputs in;
        in.busy = c.busy;
        in.usable = c.usable;
        in.waltz = c.waltz;
        in.jobRunning = c.job;
        in.autoZovo = c.autoZovo;
        in.controls.aiff = c.aiff;
        in.controls.allAt = c.allAt;
        in.controls.setTempoText = c.setTempo;
        in.controls.allAtTempoText = c.allAtTempo;
        const auto s = controlState (in);
        EXPECT_EQ (s.saveSetEnabled, c.save) << c.name;
        EXPECT_EQ (s.exportAllEnabled, c.exportAll) << c.name;
        EXPECT_EQ (s.setWaltzesVisible, c.setRows) << c.name;
        EXPECT_EQ (s.exportWaltzesVisible, c.exportRows) << c.name;
        EXPECT_EQ (s.stopGoVisible, c.stopGo) << c.name;
        EXPECT_EQ (s.stopGoCaption, c.caption) << c.name;
        // The box follows the ALL AT choice even when its text is out of range; otherwise a wrong
        // 300 could not be corrected.
        EXPECT_EQ (s.allAtBoxEnabled, c.allAt) << c.name;
        EXPECT_FLOAT_EQ (s.allAtBoxAlpha, c.allAt ? 1.0f : 0.4f) << c.name;
    }
}

TEST (PanelRules, SuggestedTempoIsTheRoundedMedian)
{
    const auto track = [] (double tempo, int kind = tc::Grid::fullTrack, const char* error = "") {
        tc::Analysis a;
        a.grid.beats = { 0.0, 0.5 };
        a.grid.tempo = tempo;
        a.grid.kind = kind;
        a.error = error;
        return a;
    };
    struct Case
    {
        const char* name;
        std::vector<tc::Analysis> tracks;
        const char* text;
    };
    // The first row sorts to 90, 120.4, 125.6 and gives the middle one, 120. The fourth has a mean
    // of 100.5 and must give 101, where rounding half to even would give 100. With no track left
    // that counts, the answer is 120.
    const Case cases[] = {
        { "three", { track (120.4), track (125.6), track (90.0) }, "120" },
        { "two: the mean of the middle two", { track (120.4), track (125.6) }, "123" },
        { "speech and unreadable tracks don't count", { track (124.0, tc::Grid::speech), track (99.0, 0, "Tactora can't read this file.") }, "120" },
        { "half away from zero", { track (100.4), track (100.6) }, "101" },
        { "none", {}, "120" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::audioexport::tempoText (suggestedTempo (c.tracks)), c.text) << c.name;
}

TEST (PanelRules, ListRowsFollowTheAvailableHeight)
{
    struct Case
    {
        int available;
        bool waltzRows;
        int rows;
    };
    // Zero or negative height means ten rows, which is also the most shown. 676 is the least
    // height for ten: one pixel less gives nine. The waltz rows take height from the list, so 600
    // fits seven rows without them and five with them.
    const Case cases[] = { { 0, false, 10 }, { -5, true, 10 }, { 700, false, 10 }, { 600, false, 7 }, { 500, false, 4 },
                           { 676, false, 10 }, { 675, false, 9 }, { 600, true, 5 }, { 585, true, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (listRowsFor (c.available, c.waltzRows), c.rows) << c.available << (c.waltzRows ? " with rows" : "");
}
