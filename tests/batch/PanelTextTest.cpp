/*
 * Checks the wording, numbers and colours that the batch panel shows, by calling plain functions
 * with hand-made counts, items and results. No window, job or audio file is involved: the helpers
 * below build the input, and tables of cases hold the expected text next to it. Many expected
 * strings are English, so the tests choose their language before they ask for a text. Where a
 * status line is compared whole, its text and its colour must both match.
 */
#include "batch/PanelText.h"

#include "BatchFixtures.h"

#include <gtest/gtest.h>

using namespace tc::batch;
using tc::StatusLine;
namespace colours = tc::space::colours;

namespace
{
// The separator between the parts of a line: a middle dot with two blanks on either side. It isn't
// ASCII, so it has to go through fromUTF8; a plain char pointer would not be read as UTF-8.
const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

// The total is the sum of the four states, as a track is in one state at a time. The tracks to
// check are among the warped ones and so are not added again: counted (2, 0, 5, 1, 3) has a total
// of 8, not 11.
ListCounts counted (int waiting, int warping, int warped, int notRead, int toCheck = 0)
{
    ListCounts c;
    c.waiting = waiting;
    c.warping = warping;
    c.warped = warped;
    c.notRead = notRead;
    c.toCheck = toCheck;
    c.total = waiting + warping + warped + notRead;
    return c;
}

// A warped track without any audio behind it. The One is an index into the beats: 2 picks 1.255 s,
// which the rows show as "1.25 s", and the tempo 120.004 shows as "120.00". The defaults give a
// 4/4 track that is sure of its One and has no spots to check.
Item warpedItem (const char* name, int kind, int beatsPerBar = 4, double oneShare = 0.9, int checks = 0)
{
    Item item;
    item.file = juce::File ("/music").getChildFile (name);
    item.state = Item::warped;
    auto& g = item.analysis.grid;
    g.kind = kind;
    g.beats = { 0.25, 0.75, 1.255, 1.75 };
    g.one = 2;
    g.tempo = 120.004;
    g.beatsPerBar = beatsPerBar;
    g.oneShare = oneShare;
    // The spots are left at their default values, as just their number matters to these tests.
    g.checks.resize ((size_t) checks);
    return item;
}
} // namespace

TEST (PanelText, HeaderAndTimeLeft)
{
    tc::test::LanguageScope english (0);
    EXPECT_EQ (headerText (0), "BATCH" + dot + "0 TRACKS");
    EXPECT_EQ (headerText (1), "BATCH" + dot + "1 TRACK");
    EXPECT_EQ (headerText (2), "BATCH" + dot + "2 TRACKS");

    // 57 s is 9.5 tracks at 6 s each: nine whole ones and the open half of the one at work.
    EXPECT_DOUBLE_EQ (secondsLeft (6.0, 9, 0.5), 57.0);
    struct Case
    {
        double seconds;
        const char* text;
    };
    // The limit is 60 s itself: 59.99 is still under a minute. From there on, minutes are rounded
    // up, so 60.5 s reads as 2. NaN compares false with every number, so a changed comparison
    // could send it to the minutes branch; it has to end in the short text.
    const Case cases[] = { { 57.0, "UNDER A MINUTE LEFT" }, { 59.99, "UNDER A MINUTE LEFT" }, { 60.0, "ABOUT 1 MIN LEFT" },
                           { 60.5, "ABOUT 2 MIN LEFT" }, { 3600.0, "ABOUT 60 MIN LEFT" }, { std::nan (""), "UNDER A MINUTE LEFT" } };
    for (const auto& c : cases)
        EXPECT_EQ (timeLeftText (c.seconds), c.text) << c.seconds;
}

TEST (PanelText, ProgressLineAndBar)
{
    tc::test::LanguageScope english (0);
    struct Case
    {
        const char* name;
        ListCounts counts;
        Progress progress;
        juce::String line;
        double bar;
    };
    // While warping, tracks not read count as done: 2 warped and 1 not read make this the 4th, and
    // (3 + 0.5) / 10 gives 0.35. Exporting counts from index 0, so index 4 at one half is (4 +
    // 0.5) / 5 = 0.9, and index 5 must not read as "6 OF 5". Saving a set shows its index as it is
    // and ignores the fraction: 2 / 8 = 0.25. Idle, the bar is (5 + 1) / 8 = 0.75. An empty list
    // must give 0 rather than divide by its total, and a fraction above 1 counts as 1.
    const Case cases[] = {
        { "empty", counted (0, 0, 0, 0), {}, "0 WARPED", 0.0 },
        { "warping the 4th of 10", counted (6, 1, 2, 1), { Job::zovo, 6.0, 0, 0, 0.5 },
          "WARPING 4 OF 10" + dot + "UNDER A MINUTE LEFT", 0.35 },
        { "exporting, index 4 of 5", counted (0, 0, 5, 0), { Job::exportAudio, 6.0, 4, 5, 0.5 }, "EXPORTING 5 OF 5", 0.9 },
        { "exporting, index 5 of 5", counted (0, 0, 5, 0), { Job::exportAudio, 6.0, 5, 5, 2.0 }, "EXPORTING 5 OF 5", 1.0 },
        { "saving, 2 of 8", counted (0, 0, 8, 0), { Job::liveSet, 6.0, 2, 8, 0.7 }, "SAVING THE LIVE SET: 2 OF 8", 0.25 },
        { "idle with every part", counted (2, 0, 5, 1, 3), {},
          "5 WARPED" + dot + "3 TO CHECK" + dot + "1 NOT READ" + dot + "2 WAITING", 0.75 },
        { "a fraction beyond 1", counted (0, 1, 1, 0), { Job::zovo, 6.0, 0, 0, 3.0 }, "WARPING 2 OF 2" + dot + "UNDER A MINUTE LEFT", 1.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (progressText (c.counts, c.progress), c.line) << c.name;
        EXPECT_DOUBLE_EQ (barFraction (c.counts, c.progress), c.bar) << c.name;
    }
}

TEST (PanelText, CountsOfTheList)
{
    // The low share of 0.65 and the two spots each make a full track one to check. The vocal has a
    // far lower share, 0.2, and still isn't counted, because its kind is not 0.
    std::vector<Item> items { warpedItem ("clear.wav", 0), warpedItem ("unsure.wav", 0, 4, 0.65),
                              warpedItem ("spots.wav", 0, 4, 0.9, 2), warpedItem ("vocal.wav", 1, 3, 0.2),
                              warpedItem ("talk.wav", 2, 3) };
    items.push_back ({ juce::File ("/music/next.wav"), {}, Item::waiting });
    Item unread;
    unread.state = Item::notRead;
    unread.analysis.error = "Tactora can't read this file.";
    items.push_back (unread);

    const auto c = countItems (items);
    EXPECT_EQ (c.total, 7);
    EXPECT_EQ (c.warped, 5);
    EXPECT_EQ (c.waiting, 1);
    EXPECT_EQ (c.notRead, 1);
    EXPECT_EQ (c.toCheck, 2); // full tracks only
    EXPECT_TRUE (c.usable);
    EXPECT_TRUE (c.waltz);     // the 3/4 vocal; a 3/4 speech is no waltz
    // Busy because one track still waits, though none is warping.
    EXPECT_TRUE (c.busy());

    // Takes out the vocal, the fourth item. The speech is now the one item left with three beats
    // to the bar, and it must not turn the waltz flag on.
    items.erase (items.begin() + 3);
    EXPECT_FALSE (countItems (items).waltz);
}

TEST (PanelText, Rows)
{
    tc::test::LanguageScope english (0);
    const juce::Colour text { 0xFFECE6DA };
    struct Case
    {
        const char* name;
        Item item;
        const char *tempo, *one, *check;
        juce::Colour nameColour, oneColour, checkColour;
        bool badge, notRead;
    };
    Item waiting { juce::File ("/music/w.wav"), {}, Item::waiting };
    Item warping { juce::File ("/music/w.wav"), {}, Item::warping };
    Item unread { juce::File ("/music/x.wav"), {}, Item::notRead };
    unread.analysis.error = "Tactora can't read this file.";
    // No error text is set here. That is what tells a file without a beat from one that could not
    // be read: the row then says "no beat found" instead of repeating the error.
    Item noBeat { juce::File ("/music/y.wav"), {}, Item::notRead };
    auto loose = warpedItem ("v.wav", 1, 3);
    loose.analysis.grid.loose = true;

    // Tracks without a result yet, and speech, show "-" for tempo and One, while a track not read
    // leaves both empty and sets the notRead flag. Doubt about the One is shown for full tracks
    // alone: a share of 0.65 turns it orange, yet the vocal with 0.1 keeps the plain colour. That
    // doubt does not touch the check column, which still says "all clear". The badge belongs to
    // vocals, loose or not.
    const Case cases[] = {
        { "waiting", waiting, "-", "-", "waiting", colours::dim, text, colours::dim, false, false },
        { "warping", warping, "-", "-", "warping...", text, text, tc::space::amber, false, false },
        { "speech", warpedItem ("s.wav", 2, 3), "-", "-", "speech, Zovo off", text, text, colours::gold, false, false },
        { "vocal in 3/4", warpedItem ("v.wav", 1, 3, 0.1), "120.00", "1.25 s", "vocal", text, text, colours::gold, true, false },
        { "loose vocal", loose, "120.00", "1.25 s", "vocal, loose", text, text, colours::gold, true, false },
        { "all clear", warpedItem ("c.wav", 0), "120.00", "1.25 s", "all clear", text, text, colours::green, false, false },
        { "unsure 1", warpedItem ("u.wav", 0, 4, 0.65), "120.00", "1.25 s, not sure", "all clear", text, colours::orange,
          colours::green, false, false },
        { "one spot", warpedItem ("o.wav", 0, 4, 0.9, 1), "120.00", "1.25 s", "1 spot", text, text, colours::orange, false, false },
        { "three spots", warpedItem ("t.wav", 0, 4, 0.9, 3), "120.00", "1.25 s", "3 spots", text, text, colours::orange, false, false },
        { "not read", unread, "", "", "Tactora can't read this file.", colours::dim, text, colours::alert, false, true },
        { "no beat found", noBeat, "", "", "no beat found", colours::dim, text, colours::alert, false, true },
    };
    for (const auto& c : cases)
    {
        const auto r = rowView (c.item);
        EXPECT_EQ (r.name, c.item.file.getFileNameWithoutExtension()) << c.name;
        EXPECT_EQ (r.tempo, c.tempo) << c.name;
        EXPECT_EQ (r.one, c.one) << c.name;
        EXPECT_EQ (r.check, c.check) << c.name;
        EXPECT_EQ (r.nameColour, c.nameColour) << c.name;
        EXPECT_EQ (r.oneColour, c.oneColour) << c.name;
        EXPECT_EQ (r.checkColour, c.checkColour) << c.name;
        EXPECT_EQ (r.badge, c.badge) << c.name;
        EXPECT_EQ (r.notRead, c.notRead) << c.name;
    }
}

TEST (PanelText, AddingStatuses)
{
    tc::test::LanguageScope english (0);
    struct Case
    {
        int leftOut, added, count;
        const char* text;
        juce::Colour colour;
    };
    // The order of the checks decides which message wins. Tracks left out come first, and the
    // advice about Live Sets joins them only if the batch is also over 200: it is there at 1000
    // and missing at 150. Next comes a batch over 200 with nothing left out; exactly 200 still
    // fits and gets the plain count. Nothing added and nothing left out means that the tracks were
    // there already.
    const Case cases[] = {
        { 3, 2, 1000, "A batch takes up to 1000 tracks: 3 were left out. A Live Set takes up to 200 tracks. Export audio files, or warp fewer at once.",
          colours::gold },
        { 1, 0, 150, "A batch takes up to 1000 tracks: 1 were left out.", colours::gold },
        { 0, 60, 210, "210 tracks in the batch: a Live Set takes up to 200. For one set, drop fewer at once; EXPORT ALL takes them all.",
          colours::gold },
        { 0, 60, 200, "60 tracks added.", colours::dim },
        { 0, 0, 12, "Those tracks are in the batch already.", colours::dim },
        { 0, 1, 1, "1 track added.", colours::dim },
    };
    for (const auto& c : cases)
        EXPECT_EQ (addStatus (c.leftOut, c.added, c.count), (StatusLine { c.text, c.colour })) << c.text;
}

TEST (PanelText, JobEndStatuses)
{
    tc::test::LanguageScope english (0);
    const juce::File set ("/music/My Set.als");
    const auto ok = juce::Result::ok();
    const auto lost = juce::Result::fail ("Can't write");
    // The report lies next to the set and takes its name without the extension: "My Set.als" gives
    // "My Set report.csv".
    const juce::String setReport = "/music/My Set report.csv";

    // A text handed in as the first argument is shown unchanged and in the alert colour, whatever
    // the counts and the report result are.
    EXPECT_EQ (liveSetEndStatus ("Stopped.", set, 0, 0, ok), (StatusLine { "Stopped.", colours::alert }));
    EXPECT_EQ (liveSetEndStatus ({}, set, 1, 0, ok), (StatusLine { "Saved My Set.als with 1 track: open it in Live.", colours::green }));
    EXPECT_EQ (liveSetEndStatus ({}, set, 2, 1, ok),
               (StatusLine { "Saved My Set.als with 2 tracks: open it in Live. 1 left out: see the report next to it.", colours::gold }));
    EXPECT_EQ (liveSetEndStatus ({}, set, 2, 1, lost),
               (StatusLine { "Saved My Set.als with 2 tracks: open it in Live. 1 left out: the report could not be written ("
                             + setReport + ").",
                         colours::gold }));
    // A lost report keeps the line from being green even if every track went into the set. With
    // nothing left out before it, the note becomes a sentence of its own and starts with a
    // capital.
    EXPECT_EQ (liveSetEndStatus ({}, set, 2, 0, lost),
               (StatusLine { "Saved My Set.als with 2 tracks: open it in Live. The report could not be written (" + setReport + ").",
                         colours::gold }));

    const juce::File folder ("/music/Tactora Batch 2025-05-01 14-03");
    const juce::String exportReport = folder.getFullPathName() + "/Tactora batch report.csv";
    struct Case
    {
        int written, notWritten;
        bool stopped;
        bool reportOk;
        juce::String text;
        juce::Colour colour;
    };
    // Green needs everything written, the report included. Gold means that part of it is missing,
    // but an export that ends with no file at all is an alert. A stopped export names just the
    // files it has written: with 2 written and 3 not, the 3 don't appear.
    const Case cases[] = {
        { 5, 0, false, true, "Exported 5 files to Tactora Batch 2025-05-01 14-03.", colours::green },
        { 1, 0, false, true, "Exported 1 file to Tactora Batch 2025-05-01 14-03.", colours::green },
        { 3, 2, false, true,
          "Exported 3 files to Tactora Batch 2025-05-01 14-03. 2 left out: see the report in that folder.", colours::gold },
        { 0, 4, false, true, "Exported 0 files to Tactora Batch 2025-05-01 14-03. 4 left out: see the report in that folder.",
          colours::alert },
        { 2, 3, true, true, "Stopped: 2 files in Tactora Batch 2025-05-01 14-03.", colours::gold },
        { 3, 2, false, false,
          "Exported 3 files to Tactora Batch 2025-05-01 14-03. 2 left out: the report could not be written (" + exportReport + ").",
          colours::gold },
        { 3, 0, false, false,
          "Exported 3 files to Tactora Batch 2025-05-01 14-03. The report could not be written (" + exportReport + ").",
          colours::gold },
    };
    for (const auto& c : cases)
        EXPECT_EQ (exportEndStatus (folder, c.written, c.notWritten, c.stopped, c.reportOk ? ok : lost),
                   (StatusLine { c.text, c.colour }))
            << c.text;

    EXPECT_EQ (warpEndStatus (true).colour, colours::green);
    EXPECT_EQ (warpEndStatus (false), (StatusLine { "None of these tracks could be read: the list says why.", colours::alert }));
}

TEST (PanelText, CloseQuestionAndCardNotes)
{
    tc::test::LanguageScope english (0);
    EXPECT_EQ (closeQuestion (1, false), "The track in it is forgotten (the file itself stays where it is).");
    EXPECT_EQ (closeQuestion (12, false), "The 12 tracks in it are forgotten (the files themselves stay where they are).");
    EXPECT_EQ (closeQuestion (12, true), "Tactora is still working on it: closing stops that.\n\n"
                                         "The 12 tracks in it are forgotten (the files themselves stay where they are).");

    // The first flag is whether all tracks go to one tempo, the second whether the typed tempo can
    // be used. With the first off, a bad tempo in the box must not raise an alert.
    EXPECT_EQ (allAtNote (true, false), (StatusLine { "Choose 40 to 250 BPM.", colours::alert }));
    EXPECT_EQ (allAtNote (true, true), (StatusLine { "Over 20 % away: left out.", colours::dim }));
    EXPECT_EQ (allAtNote (false, false), (StatusLine { "Each at its own exact tempo.", colours::dim }));
    EXPECT_EQ (meterNote (0, true), "Waltzes in 3/4, the rest in 4/4.");
    EXPECT_EQ (meterNote (1, false), "A waltz's WAV tells your DAW 4/4.");

    tc::test::LanguageScope japanese (3);
    // The expected header is put together from the same translations, so this checks how the parts
    // are joined and not the Japanese wording. It would also hold if the table had no entry and
    // the English came back, which is why the next line asks for a word that differs.
    EXPECT_EQ (headerText (3), tc::tr ("BATCH") + dot + tc::tr ("%1 TRACKS", "3"));
    EXPECT_NE (tc::tr ("BATCH"), "BATCH");
}
