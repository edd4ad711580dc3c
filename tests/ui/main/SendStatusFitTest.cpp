// Live's answers as the main window shows them: at the smallest window, in every language,
// the text chosen for the status line is shown whole. Answers without shorter forms must
// fit as they are; the others must have a form that fits.
#include "analysis/tracking/Grid.h"
#include "text/Translations.h"
#include "livelink/AnswerMessage.h"
#include "livelink/SendDecisions.h"
#include "ui/common/StatusLine.h"
#include "ui/main/WindowLayout.h"

#include <gtest/gtest.h>

namespace
{

// Turns the JSON of an answer into the Reply that answerMessage takes. A missing "ok" reads as
// false and makes a failure. The whole JSON is passed on either way, so fields such as "refused"
// stay readable next to the error text.
tc::livelink::Reply answered (const char* json)
{
    auto data = juce::JSON::parse (juce::String::fromUTF8 (json));
    if ((bool) data["ok"])
        return { true, data, {} };
    // The refusals below have no "error" field, so they carry the fallback text and differ only by
    // "refused".
    return { true, data, data["error"].toString().isNotEmpty() ? data["error"].toString() : juce::String ("Live said no") };
}

TEST (SendStatusFit, EveryAnswerShowsWholeAtTheSmallestWindow)
{
    // One box serves every language, as the window's size doesn't depend on the text.
    const auto box = tc::statusBox (tc::windowLayout (980.0f, 640.0f, false).launch);

    // A 4/4 song whose 1 the user set off Live's bar lines at 12 min 34 s.
    tc::Grid offBar;
    offBar.beatsPerBar = 4;
    offBar.one = 0;
    for (int i = 0; i < 2000; ++i)
        offBar.beats.push_back (0.5 * i);
    // Bars of 4 counted from beat 0 start at beat 1508 (377 bars), so a 1 on beat 1509 falls one
    // beat after a bar line. It lies at 754.5 s, which makes the time in the message a long one.
    offBar.setOnes = { 1509 };

    // What answerMessage gets for one answer. The speech cases pass 0 as the meter, and the grid
    // is null except where a 1 off the bar lines is to be reported.
    struct Case
    {
        const char* name;
        const char* reply;
        int songMeter;
        const tc::Grid* grid;
    };
    // The values are chosen wide, with counts of 1000, bar 999, a 12/8 meter and a long track
    // name, so that the texts come out long.
    const Case cases[] = {
        { "playing", R"({"ok":false,"refused":"playing"})", 4, nullptr },
        { "meter changes", R"({"ok":false,"refused":"meter_changes"})", 4, nullptr },
        { "markers lost", R"({"ok":true,"markers":998,"total":1000,"where":"arrangement"})", 4, nullptr },
        { "a new track", R"({"ok":true,"markers":1000,"total":1000,"where":"arrangement"})", 4, nullptr },
        { "a new track, meter kept",
          R"({"ok":true,"markers":1000,"total":1000,"where":"arrangement","signature":"12/8","signature_asked":"3/4"})", 3,
          nullptr },
        { "a new track, meter switched",
          R"({"ok":true,"markers":1000,"total":1000,"where":"arrangement","signature":"3/4","signature_was":"12/8"})", 3,
          nullptr },
        { "speech, a new track", R"({"ok":true,"where":"arrangement"})", 0, nullptr },
        { "speech, selected", R"({"ok":true,"target":"selected","target_name":"Lead vocal take 12 - dry"})", 0, nullptr },
        { "speech, selected, a bar",
          R"({"ok":true,"target":"selected","target_name":"Lead vocal take 12 - dry","where":"arrangement","one_bar":999})",
          0, nullptr },
        { "selected, a bar, meter kept",
          R"({"ok":true,"markers":1000,"total":1000,"target":"selected","target_name":"Lead vocal take 12 - dry",)"
          R"("where":"arrangement","one_bar":999,"signature":"12/8","signature_asked":"3/4"})",
          3, nullptr },
        { "a 1 off Live's bars, a new track", R"({"ok":true,"markers":1000,"total":1000,"where":"arrangement"})", 4,
          &offBar },
        { "a 1 off Live's bars, selected",
          R"({"ok":true,"markers":1000,"total":1000,"target":"selected","target_name":"Lead vocal take 12 - dry",)"
          R"("where":"arrangement","one_bar":999})",
          4, &offBar },
    };
    const char* const whyNew[] = { "clips", "not_audio", "not_track", "frozen", "" };

    for (int language = 0; language < 4; ++language)
    {
        // This has to come before the messages are built: answerMessage takes no language, so its
        // text follows the current one.
        tc::setCurrentLanguage (language);
        const auto check = [&] (const juce::String& name, const tc::livelink::AnswerMessage& o) {
            // fittingText chooses with the same test that the next line checks, so a failure means
            // that none of the forms it could choose from fits. The check is an EXPECT, so one run
            // reports every text that is too long.
            const auto shown = tc::livelink::fittingText (o, [&box] (const juce::String& t) { return tc::statusFits (t, box); });
            EXPECT_TRUE (tc::statusFits (shown, box)) << name << " in language " << language << ": " << shown;
        };
        for (const auto& c : cases)
            check (c.name, tc::livelink::answerMessage (answered (c.reply), c.songMeter, c.grid));

        // A new track instead of the selected one says why, with the meter's note too.
        for (const auto* why : whyNew)
            for (const int songMeter : { 0, 3 })
            {
                // The reason is spliced into the JSON, so "clips" gives "why_new":"clips". The
                // reply is kept in a local because answered gets a pointer into its text.
                const auto reply = juce::String (R"({"ok":true,"markers":1000,"total":1000,"target":"new","why_new":")") + why
                                 + R"(","where":"arrangement","one_bar":999,"signature":"12/8","signature_asked":"3/4"})";
                check (juce::String ("new instead of selected: ") + why,
                       tc::livelink::answerMessage (answered (reply.toRawUTF8()), songMeter, nullptr));
            }
        // This line comes before any answer exists, so the message is built by hand and not from a
        // reply.
        check ("sending", { tc::tr ("Sending to Live..."), 1, {} });
    }
    // The language is shared by the whole process, so it is set back for the tests that run after
    // this one.
    tc::setCurrentLanguage (0);
}

} // namespace
