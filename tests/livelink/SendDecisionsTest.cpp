/*
 * Checks the decisions that lie between a reply from Live and what the user sees, without any
 * socket or process. Replies and grids are built by hand and passed to afterHello, whose result
 * names the next step and carries the meter question or the versions to show. The answer to that
 * question goes through setMeterFor, and install results become box texts. The last tests cover
 * the lamp state after a probe and the choice of status text and colour.
 */
#include "livelink/SendDecisions.h"

#include "analysis/tracking/Grid.h"

#include <gtest/gtest.h>

namespace
{
using tc::livelink::AfterHello;
using Step = AfterHello::Step;

// Fills a Reply in the order reached, data, error, with the error left empty. It doesn't look at
// "ok" in the JSON, so a refusal has to be built with its error text by hand.
tc::livelink::Reply reached (const char* json)
{
    return { true, juce::JSON::parse (juce::String::fromUTF8 (json)), {} };
}

// Sets only the two fields these tests vary; the rest of the Grid keeps its defaults.
tc::Grid gridIn (int beatsPerBar, int kind = tc::Grid::fullTrack)
{
    tc::Grid g;
    g.beatsPerBar = beatsPerBar;
    g.kind = kind;
    return g;
}

TEST (AfterHello, WhatTheProbesAnswerLeadsTo)
{
    // `songMeter` is compared only for the steps send and askMeter. In the other rows its 0 is a
    // filler.
    struct Case
    {
        const char* name;
        tc::livelink::Reply hello;
        bool installed;
        const char* carried;
        tc::Grid grid;
        Step step;
        int songMeter;
    };
    const tc::livelink::Reply refused { true, juce::JSON::parse ("{\"ok\":false,\"error\":\"No set\"}"), "No set" };
    const tc::livelink::Reply silent { false, {}, "Live isn't listening" };
    // The rows follow the order of the questions. An unreached Live leads to notListening or
    // askInstall, depending on whether the script is installed; a differing version leads to
    // reinstall, unless the carried version is empty. Then the meters are compared: 3 against 4/4
    // asks, and so does 4 against " 06/8", which is read despite its space and zero. A signature
    // that is missing, unusable or no text sends without asking. Speech sends with song meter 0,
    // even though its grid says 4 and the set is in 3/4.
    const Case cases[] = {
        { "the script said no", refused, true, "1.0.0", gridIn (4), Step::status, 0 },
        { "nothing answers, script installed", silent, true, "1.0.0", gridIn (4), Step::notListening, 0 },
        { "nothing answers, no script", silent, false, "1.0.0", gridIn (4), Step::askInstall, 0 },
        { "another version", reached (R"({"ok":true,"version":"0.9","signature":"4/4"})"), true, "1.0.0", gridIn (4),
          Step::reinstall, 0 },
        { "no version line carried: no check", reached (R"({"ok":true,"version":"0.9","signature":"4/4"})"), true, "",
          gridIn (4), Step::send, 4 },
        { "same meter", reached (R"({"ok":true,"version":"1.0.0","signature":"4/4"})"), true, "1.0.0", gridIn (4),
          Step::send, 4 },
        { "a waltz in a 4/4 set", reached (R"({"ok":true,"version":"1.0.0","signature":"4/4"})"), true, "1.0.0",
          gridIn (3), Step::askMeter, 3 },
        { "a song in 4 in a 6/8 set", reached (R"({"ok":true,"version":"1.0.0","signature":" 06/8"})"), true, "1.0.0",
          gridIn (4), Step::askMeter, 4 },
        { "no signature", reached (R"({"ok":true,"version":"1.0.0"})"), true, "1.0.0", gridIn (3), Step::send, 3 },
        { "a signature meterText rejects", reached (R"({"ok":true,"version":"1.0.0","signature":"3/5"})"), true, "1.0.0",
          gridIn (3), Step::send, 3 },
        { "a signature that is no text", reached (R"({"ok":true,"version":"1.0.0","signature":34})"), true, "1.0.0",
          gridIn (3), Step::send, 3 },
        { "speech never asks", reached (R"({"ok":true,"version":"1.0.0","signature":"3/4"})"), true, "1.0.0",
          gridIn (4, tc::Grid::speech), Step::send, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto next = tc::livelink::afterHello (c.hello, c.installed, c.carried, c.grid);
        EXPECT_EQ (next.step, c.step);
        if (c.step == Step::send || c.step == Step::askMeter)
        {
            EXPECT_EQ (next.songMeter, c.songMeter);
        }
    }

    const auto status = tc::livelink::afterHello (refused, true, "1.0.0", gridIn (4));
    EXPECT_EQ (status.status, "Live: No set");
    // The version comes from the other side and ends up in a message, so its escape character is
    // dropped while the printable rest, "[2J", stays.
    const auto reinstall = tc::livelink::afterHello (
        reached ("{\"ok\":true,\"version\":\"0.9\\u001b[2J\",\"signature\":\"4/4\"}"), true, "1.0.0", gridIn (4));
    EXPECT_EQ (reinstall.running, "0.9[2J");
    EXPECT_EQ (reinstall.carried, "1.0.0");
}

TEST (AfterHello, TheMeterQuestion)
{
    // The empty carried version switches off the version check, so this reply needs no version to
    // get as far as the meter.
    const auto waltz = tc::livelink::afterHello (reached (R"({"ok":true,"signature":"4/4"})"), true, "", gridIn (3)).ask;
    EXPECT_EQ (waltz.title, "SEND TO ABLETON");
    EXPECT_EQ (waltz.message, "This song counts in 3 (a waltz). Your Live Set is in 4/4.\n\nKEEP: the song plays in time in "
                              "your set, its first 1 on a bar line. SWITCH: the whole Live Set goes to 3/4.");
    EXPECT_EQ (waltz.button1, "KEEP 4/4");
    EXPECT_EQ (waltz.button2, "SWITCH TO 3/4");
    EXPECT_EQ (waltz.button3, "CANCEL");

    const auto four = tc::livelink::afterHello (reached (R"({"ok":true,"signature":"6/8"})"), true, "", gridIn (4)).ask;
    EXPECT_TRUE (four.message.startsWith ("This song counts in 4 (4/4). Your Live Set is in 6/8."));
    EXPECT_EQ (four.button1, "KEEP 6/8");
    EXPECT_EQ (four.button2, "SWITCH TO 4/4");

    // 0 and "no value" mean different things: button 1 gives 0, which sends and leaves the set's
    // meter alone, button 2 gives the song's meter, and 0 or -1 gives nothing, so no send follows.
    EXPECT_EQ (tc::livelink::setMeterFor (1, 3), 0);
    EXPECT_EQ (tc::livelink::setMeterFor (2, 3), 3);
    EXPECT_EQ (tc::livelink::setMeterFor (0, 3), std::nullopt);
    EXPECT_EQ (tc::livelink::setMeterFor (-1, 3), std::nullopt);
}

TEST (AfterHello, BoxesCarryTheInstallResult)
{
    // A failed Result supplies the box's message word for word; the title and the warning icon
    // come from the box function.
    const auto failed = juce::Result::fail ("Can't create /x/Tactora");
    EXPECT_EQ (tc::livelink::installedBox (failed).title, "Couldn't install");
    EXPECT_EQ (tc::livelink::installedBox (failed).message, "Can't create /x/Tactora");
    EXPECT_EQ (tc::livelink::installedBox (failed).icon, tc::livelink::Box::Icon::warning);
    EXPECT_EQ (tc::livelink::installedBox (juce::Result::ok()).title, "Installed: one step in Live");
    EXPECT_EQ (tc::livelink::reinstalledBox (failed, "0.9", "1.0").title, "Couldn't update the Live script");
    // The running version here looks like a placeholder itself. Filling in the versions one after
    // another would turn this "%2" into "1.0"; it must appear as it is.
    EXPECT_EQ (tc::livelink::reinstalledBox (juce::Result::ok(), "%2", "1.0").message,
               "Live is still running the old one (%2, new: 1.0).\n\nRestart Live, then press SEND TO ABLETON again.");
    EXPECT_EQ (tc::livelink::installQuestion().buttons, juce::StringArray ({ "Install", "Cancel" }));
}

TEST (SendStatus, TheLampAfterAProbe)
{
    // Only a reply without an error lights the lamp with 1. A refusal, a silence and a missing
    // listener all give -1.
    EXPECT_EQ (tc::livelink::liveStateAfter (reached (R"({"ok":true})")), 1);
    EXPECT_EQ (tc::livelink::liveStateAfter ({ true, juce::JSON::parse (R"({"ok":false})"), "Live said no" }), -1);
    EXPECT_EQ (tc::livelink::liveStateAfter ({ true, {}, "Live didn't answer" }), -1);
    EXPECT_EQ (tc::livelink::liveStateAfter ({ false, {}, "Live isn't listening" }), -1);
}

TEST (SendStatus, FittingTextAndColour)
{
    // After the full text and the level come the shorter versions, longest first. Their lengths
    // are 16, 11 and 5 characters: a limit of 11 just admits "medium text", and 6 leaves "short".
    // At 2 nothing fits and the last one is used anyway, or the full text if there are no shorter
    // ones.
    const tc::livelink::AnswerMessage o { "a long full text", 1, { "medium text", "short" } };
    // The inner function copies `n` because it is used after the outer call has returned.
    auto fitsWithin = [] (int n) { return [n] (const juce::String& s) { return s.length() <= n; }; };
    EXPECT_EQ (tc::livelink::fittingText (o, fitsWithin (100)), "a long full text");
    EXPECT_EQ (tc::livelink::fittingText (o, fitsWithin (11)), "medium text");
    EXPECT_EQ (tc::livelink::fittingText (o, fitsWithin (6)), "short");
    EXPECT_EQ (tc::livelink::fittingText (o, fitsWithin (2)), "short");
    EXPECT_EQ (tc::livelink::fittingText ({ "only", 0, {} }, fitsWithin (2)), "only");
    // These are the levels that answerMessage gives: 0 for a send that worked, 2 for one that
    // failed. The leading FF of each colour is full opacity.
    EXPECT_EQ (tc::livelink::statusColour (0), 0xFF8FE07Au);
    EXPECT_EQ (tc::livelink::statusColour (1), 0xFFFFB347u);
    EXPECT_EQ (tc::livelink::statusColour (2), 0xFFFF3B30u);
}
} // namespace
