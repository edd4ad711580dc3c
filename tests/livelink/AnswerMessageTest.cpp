/*
 * Pins the exact wording, severity and shorter variants that answerMessage makes from a Live
 * script's JSON reply, and two helpers beside it: meterText for time signatures and offLiveBars
 * for a set 1 that misses Live's bar lines. JSON literals pass through replyOf into a Reply, which
 * goes to answerMessage with the song's meter and, for some replies, a grid whose set 1 is off the
 * bar. The expected texts are English, so they rely on the program-wide language being 0. One test
 * switches that language and has to put it back before others run.
 */
#include "livelink/AnswerMessage.h"

#include "analysis/tracking/Grid.h"
#include "text/Translations.h"

#include <gtest/gtest.h>

namespace
{
using tc::livelink::Reply;

const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

// A reply as request() makes it: a script's "no" carries its error text.
Reply replyOf (const char* json)
{
    // The leading true marks a reply that reached the script. JSON that doesn't parse gives a void
    // value, which the check below reads as a "no".
    Reply r { true, juce::JSON::parse (juce::String::fromUTF8 (json)), {} };
    // A missing "ok" counts as false. An empty or absent error gets a stock text, so a bare
    // refusal such as {"ok":false,"refused":"meter_changes"} carries "Live said no" as its error;
    // the refusal's own wording still has to win in answerMessage.
    if (! (bool) r.data["ok"])
        r.error = r.data["error"].toString().isNotEmpty() ? r.data["error"].toString() : juce::String ("Live said no");
    return r;
}

// Beat i at 40 + 0.5 i seconds; the 1 at index 1, so index 10 is Live's beat 2 at 0:45.
tc::Grid setOnesOffTheBar()
{
    // The kind and meter keep the Grid's defaults; the tests that use this grid expect bars of
    // four beats.
    tc::Grid g;
    for (int i = 0; i < 40; ++i)
        g.beats.push_back (40.0 + 0.5 * i);
    g.one = 1;
    // Index 5 lies 5 - 1 = 4 beats after the 1, a whole bar, so it needs no hint. Index 10 lies 9
    // beats after it, and 9 mod 4 = 1 makes it beat 2. Its time is 40 + 0.5 * 10 = 45 s, shown as
    // 0:45.
    g.setOnes = { 5, 10 };
    return g;
}

// One reply with the context it is read in and the complete answer expected for it.
struct Case
{
    // Shown through SCOPED_TRACE when a row fails, so it should tell the rows apart.
    const char* name;
    const char* json;        // the reply; nullptr for one that never reached the script
    // 0 stands for an unwarped clip: the text then says "with Zovo off", a bar is where "the first
    // word" lies, and a reply without marker counts is a success instead of an error.
    int songMeter;
    // Passes the shared grid with its set 1 off the bar, which makes the "From 0:45" hint
    // possible; otherwise answerMessage gets a null grid. The hint appears for the arrangement, on
    // the selected track or a new one that was asked for. It stays away in the session, on a new
    // track made instead of the selected one, and when Live kept another meter.
    bool withGrid;
    const char* text;
    // 0 is a plain success, also when the set's meter was switched. 1 is a refusal, or a clip that
    // landed with something to act on. 2 is an error: the script's "no", missing markers, or a
    // request that never got through.
    int level;
    // Fallback texts from longest to shortest. The marker count or "with Zovo off" goes first,
    // then the bar or the note on the set's new meter; the reason for a new track and the
    // off-the-bar hint stay to the end. Empty means answerMessage must offer none.
    std::vector<const char*> shorter;
};

// The rows also fix which finding wins when several apply: a refusal comes before an error text,
// missing markers before a list of differences, and differences before the sentence on track and
// bar. In the row with 6 of 8 markers, "differs" is filled too, yet the answer speaks of the
// markers alone.
TEST (LiveAnswerMessage, WordsLivesAnswer)
{
    const Case cases[] = {
        { "a refusal beats an error", R"({"ok":false,"refused":"playing","error":"x"})", 4, false,
          "Nothing sent: Live is playing. Stop Live, click the bar on your track, then SEND again.", 1, {} },
        { "meter changes", R"({"ok":false,"refused":"meter_changes"})", 4, false,
          "Nothing sent: your set changes meter. Click exactly on a bar line, then SEND again.", 1, {} },
        { "the script said no", R"({"ok":false,"error":"No set"})", 4, false, "Live: No set", 2, {} },
        { "new as asked, in the session", R"({"ok":true,"markers":12,"total":12,"where":"session"})", 4, false,
          "In Live: a new track with 12 warp markers (session).", 0, {} },
        { "markers missing", R"({"ok":true,"markers":10,"total":12})", 4, false,
          "In Live, but only 10 of 12 warp markers: check the clip (Live's Log.txt says why).", 2, {} },
        { "no markers at all", R"({"ok":true})", 4, false,
          "In Live, but only 0 of 0 warp markers: check the clip (Live's Log.txt says why).", 2, {} },
        { "huge and negative counts are no counts", R"({"ok":true,"markers":1e300,"total":-3})", 4, false,
          "In Live, but only 0 of 0 warp markers: check the clip (Live's Log.txt says why).", 2, {} },
        { "selected, a bar just off whole",
          R"({"ok":true,"markers":12,"total":12,"where":"arrangement","one_bar":3.0000001,"target":"selected","target_name":"Drums"})",
          4, false, "In Live: on Drums with 12 warp markers, the 1 on bar 3.", 0, { "In Live: on Drums, the 1 on bar 3." } },
        { "half a bar is no bar",
          R"({"ok":true,"markers":12,"where":"arrangement","one_bar":2.5,"target":"selected","target_name":"Drums"})",
          4, false, "In Live: on Drums with 12 warp markers.", 0, { "In Live: on Drums." } },
        { "bar 0", R"({"ok":true,"markers":1,"where":"arrangement","one_bar":0,"target":"selected","target_name":"D"})", 4,
          false, "In Live: on D with 1 warp markers.", 0, { "In Live: on D." } },
        { "bar 1000000", R"({"ok":true,"markers":1,"where":"arrangement","one_bar":1000000,"target":"selected","target_name":"D"})",
          4, false, "In Live: on D with 1 warp markers.", 0, { "In Live: on D." } },
        { "a bar as text", R"({"ok":true,"markers":1,"where":"arrangement","one_bar":"3","target":"selected","target_name":"D"})",
          4, false, "In Live: on D with 1 warp markers.", 0, { "In Live: on D." } },
        { "a bar in the session is ignored",
          R"({"ok":true,"markers":1,"where":"session","one_bar":3,"target":"selected","target_name":"D"})", 4, false,
          "In Live: on D with 1 warp markers.", 0, { "In Live: on D." } },
        { "a 30-character name is cut",
          R"({"ok":true,"markers":1,"target":"selected","target_name":"abcdefghijklmnopqrstuvwxyz0123"})", 4, false,
          "In Live: on abcdefghijklmnopqrstuvw\xe2\x80\xa6 with 1 warp markers.", 0,
          { "In Live: on abcdefghijklmnopqrstuvw\xe2\x80\xa6." } },
        { "a 24-character name stays whole",
          R"({"ok":true,"markers":1,"target":"selected","target_name":"abcdefghijklmnopqrstuvwx"})", 4, false,
          "In Live: on abcdefghijklmnopqrstuvwx with 1 warp markers.", 0, { "In Live: on abcdefghijklmnopqrstuvwx." } },
        { "an empty name", R"({"ok":true,"markers":1,"target":"selected","target_name":""})", 4, false,
          "In Live: on the selected track with 1 warp markers.", 0, { "In Live: on the selected track." } },
        { "a name that is no text", R"({"ok":true,"markers":1,"target":"selected","target_name":7})", 4, false,
          "In Live: on the selected track with 1 warp markers.", 0, { "In Live: on the selected track." } },
        { "control characters leave the name",
          R"({"ok":true,"markers":1,"target":"selected","target_name":"Dr\u001bums\tX\u2028"})", 4, false,
          "In Live: on Drums X with 1 warp markers.", 0, { "In Live: on Drums X." } },
        { "placeholders in a name stay as they are",
          R"({"ok":true,"markers":1,"where":"arrangement","one_bar":3,"target":"selected","target_name":"%2 %1 %4"})", 4,
          false, "In Live: on %2 %1 %4 with 1 warp markers, the 1 on bar 3.", 0, { "In Live: on %2 %1 %4, the 1 on bar 3." } },
        { "new instead of selected, a bar, no why",
          R"({"ok":true,"markers":8,"where":"arrangement","one_bar":5,"target":"new"})", 4, false,
          "In Live: a new track with 8 warp markers, the 1 on bar 5. Live wouldn't put it on the selected track.", 1,
          { "In Live: a new track, the 1 on bar 5. Live wouldn't put it on the selected track.",
            "In Live: a new track. Live wouldn't put it on the selected track." } },
        { "clips in the way", R"({"ok":true,"markers":8,"where":"session","target":"new","why_new":"clips"})", 4, false,
          "In Live: a new track with 8 warp markers (session). Your track has a clip from there on.", 1,
          { "In Live: a new track (session). Your track has a clip from there on." } },
        { "not audio", R"({"ok":true,"markers":8,"where":"session","target":"new","why_new":"not_audio"})", 4, false,
          "In Live: a new track with 8 warp markers (session). The selected track isn't an audio track.", 1,
          { "In Live: a new track (session). The selected track isn't an audio track." } },
        { "not a track", R"({"ok":true,"markers":8,"where":"session","target":"new","why_new":"not_track"})", 4, false,
          "In Live: a new track with 8 warp markers (session). A return or main track was selected.", 1,
          { "In Live: a new track (session). A return or main track was selected." } },
        { "frozen", R"({"ok":true,"markers":8,"where":"session","target":"new","why_new":"frozen"})", 4, false,
          "In Live: a new track with 8 warp markers (session). The selected track is frozen.", 1,
          { "In Live: a new track (session). The selected track is frozen." } },
        { "Live kept its meter",
          R"({"ok":true,"markers":8,"where":"arrangement","one_bar":2,"target":"selected","target_name":"D","signature":"4/4","signature_asked":"3/4"})",
          3, true, "In Live: on D with 8 warp markers, the 1 on bar 2. Live kept 4/4: set it to 3/4.", 1,
          { "In Live: on D, the 1 on bar 2. Live kept 4/4: set it to 3/4." } },
        { "the set switched",
          R"({"ok":true,"markers":8,"where":"session","signature":"3/4","signature_asked":"3/4","signature_was":"4/4"})",
          3, false, "In Live: a new track with 8 warp markers (session). The Live Set is now in 3/4.", 0, {} },
        { "an unknown place is shown, not translated",
          R"({"ok":true,"markers":8,"where":"Live: %1\nelsewhere"})", 4, false,
          "In Live: a new track with 8 warp markers (Live: %1 elsewhere).", 0, {} },
        { "unwarped, new as asked, no place", R"({"ok":true})", 0, false, "In Live: a new track with Zovo off ().", 0, {} },
        { "unwarped on the selected track",
          R"({"ok":true,"where":"arrangement","one_bar":3,"target":"selected","target_name":"Voice"})", 0, false,
          "In Live: on Voice with Zovo off, the first word on bar 3.", 0, { "In Live: on Voice, the first word on bar 3." } },
        { "unwarped, selected, no bar", R"({"ok":true,"where":"session","target":"selected","target_name":"Voice"})", 0,
          false, "In Live: on Voice with Zovo off.", 0, {} },
        { "unwarped, new instead, a bar",
          R"({"ok":true,"where":"arrangement","one_bar":3,"target":"new","why_new":"frozen"})", 0, false,
          "In Live: a new track with Zovo off, the first word on bar 3. The selected track is frozen.", 1,
          { "In Live: a new track, the first word on bar 3. The selected track is frozen.",
            "In Live: a new track. The selected track is frozen." } },
        { "unwarped, new instead, no bar", R"({"ok":true,"where":"session","target":"new","why_new":"clips"})", 0, false,
          "In Live: a new track with Zovo off (session). Your track has a clip from there on.", 1,
          { "In Live: a new track (session). Your track has a clip from there on." } },
        { "a set 1 off Live's bars, selected",
          R"({"ok":true,"markers":8,"where":"arrangement","one_bar":3,"target":"selected","target_name":"D","signature":"4/4"})",
          4, true, "In Live: on D with 8 warp markers, the 1 on bar 3. From 0:45 the 1 is on Live's beat 2.", 1,
          { "In Live: on D, the 1 on bar 3. From 0:45 the 1 is on Live's beat 2.",
            "In Live: on D. From 0:45 the 1 is on Live's beat 2." } },
        { "a set 1 off Live's bars, with the set switched",
          R"({"ok":true,"markers":8,"where":"arrangement","target":"selected","target_name":"D","signature":"4/4","signature_was":"3/4"})",
          4, true, "In Live: on D with 8 warp markers. From 0:45 the 1 is on Live's beat 2. The Live Set is now in 4/4.", 1,
          { "In Live: on D. From 0:45 the 1 is on Live's beat 2. The Live Set is now in 4/4.",
            "In Live: on D. From 0:45 the 1 is on Live's beat 2." } },
        { "a set 1 off Live's bars, new as asked", R"({"ok":true,"markers":8,"where":"arrangement","one_bar":3})", 4, true,
          "In Live, in time. From 0:45 the 1 is on Live's beat 2: SAVE LIVE SET puts the bars right.", 1, {} },
        { "no hint in the session", R"({"ok":true,"markers":8,"where":"session"})", 4, true,
          "In Live: a new track with 8 warp markers (session).", 0, {} },
        { "no hint on a new track instead", R"({"ok":true,"markers":8,"where":"arrangement","target":"new"})", 4, true,
          "In Live: a new track with 8 warp markers (arrangement). Live wouldn't put it on the selected track.", 1,
          { "In Live: a new track (arrangement). Live wouldn't put it on the selected track." } },
        // Live read back holding something else than was sent: never a plain success.
        { "Live holds another start and warp mode",
          R"({"ok":true,"markers":8,"total":8,"where":"arrangement","one_bar":3,"target":"selected","target_name":"D","differs":["start","warp_mode","start"]})",
          4, true, "In Live, but not as sent (start marker, warp mode): check the clip in Live.", 1,
          { "In Live, but not as sent: check the clip in Live." } },
        { "what differs, with the meter note",
          R"({"ok":true,"markers":8,"total":8,"where":"session","differs":["end"],"signature":"4/4","signature_asked":"3/4"})", 3,
          false, "In Live, but not as sent (end marker): check the clip in Live. Live kept 4/4: set it to 3/4.", 1,
          { "In Live, but not as sent: check the clip in Live. Live kept 4/4: set it to 3/4." } },
        { "only codes the program doesn't know",
          R"({"ok":true,"markers":8,"total":8,"where":"session","differs":["In Live: %1",7,{"a":1}]})", 4, false,
          "In Live, but not as sent: check the clip in Live.", 1, {} },
        { "missing markers say more than what differs",
          R"({"ok":true,"markers":6,"total":8,"where":"session","differs":["markers","position"]})", 4, false,
          "In Live, but only 6 of 8 warp markers: check the clip (Live's Log.txt says why).", 2, {} },
        { "an unwarped clip elsewhere than asked",
          R"({"ok":true,"where":"arrangement","one_bar":3.5,"target":"selected","target_name":"Voice","differs":["position","warping"]})",
          0, false, "In Live, but not as sent (position, Warp): check the clip in Live.", 1,
          { "In Live, but not as sent: check the clip in Live." } },
        { "an empty or mistyped list is no difference", R"({"ok":true,"markers":8,"where":"session","differs":"start"})",
          4, false, "In Live: a new track with 8 warp markers (session).", 0, {} },
    };

    // One grid serves all rows; they see it through a const reference to the table and a pointer
    // to this const object.
    const auto grid = setOnesOffTheBar();
    for (const auto& c : cases)
    {
        // The checks below share their line numbers across all rows, so a failure needs the row's
        // name to be found.
        SCOPED_TRACE (c.name);
        const auto o = tc::livelink::answerMessage (replyOf (c.json), c.songMeter, c.withGrid ? &grid : nullptr);
        // Some expected texts hold bytes beyond ASCII, which juce::String's plain const char*
        // constructor isn't meant for; fromUTF8 decodes them.
        EXPECT_EQ (o.text, juce::String::fromUTF8 (c.text));
        EXPECT_EQ (o.level, c.level);
        juce::StringArray shorter;
        for (const auto* s : c.shorter)
            shorter.add (juce::String::fromUTF8 (s));
        // Compares count, order and content, so a row with an empty list fails if answerMessage
        // offers any shorter text.
        EXPECT_EQ (o.shorter, shorter);
    }
}

// With no data to read, the text comes from the Reply's error, with the same "Live: " prefix and
// level as a "no" from the script.
TEST (LiveAnswerMessage, ARequestThatNeverReachedLive)
{
    const auto o = tc::livelink::answerMessage ({ false, {}, tc::tr ("Live isn't listening") }, 4, nullptr);
    EXPECT_EQ (o.text, "Live: Live isn't listening");
    EXPECT_EQ (o.level, 2);
}

TEST (LiveAnswerMessage, TheHintsTimeIsMinutesAndSeconds)
{
    auto grid = setOnesOffTheBar();
    // 83.7 s is 1 min 23.7 s and must read 1:23: the fraction is dropped, not rounded up to 1:24.
    // This beat now lies later than its neighbours, which doesn't matter here because the hint
    // takes its time from index 10.
    grid.beats[10] = 83.7;
    const auto o = tc::livelink::answerMessage (replyOf (R"({"ok":true,"markers":8,"where":"arrangement"})"), 4, &grid);
    EXPECT_EQ (o.text, "In Live, in time. From 1:23 the 1 is on Live's beat 2: SAVE LIVE SET puts the bars right.");
}

// Covers a success, a refusal, a track name and a list of differences, so that the sentence and
// the words put into it are both seen to be translated.
TEST (LiveAnswerMessage, SpeaksTheUILanguage)
{
    // The language is global to the program, not an argument of answerMessage, so each answer
    // below depends on the call that precedes it.
    tc::setCurrentLanguage (1);
    const auto session = tc::livelink::answerMessage (replyOf (R"({"ok":true,"markers":12,"total":12,"where":"session"})"), 4, nullptr);
    const auto playing = tc::livelink::answerMessage (replyOf (R"({"ok":false,"refused":"playing"})"), 4, nullptr);
    // The name looks like a placeholder. If it were inserted first and the numbered values filled
    // in afterwards, "%3" would be replaced as well; the answer must still say "en %3".
    const auto name = tc::livelink::answerMessage (
        replyOf (R"({"ok":true,"markers":12,"where":"arrangement","one_bar":3,"target":"selected","target_name":"%3"})"), 4,
        nullptr);
    const auto differs = tc::livelink::answerMessage (replyOf (R"({"ok":true,"markers":2,"differs":["start","end"]})"), 4, nullptr);
    tc::setCurrentLanguage (3);
    // Same reply as above under another language, so the two expected texts differ by translation
    // alone.
    const auto differsJa = tc::livelink::answerMessage (replyOf (R"({"ok":true,"markers":2,"differs":["start","end"]})"), 4, nullptr);
    // Set back to 0 before the comparisons. The answers hold finished text, so the switch doesn't
    // alter them, and the tests with English texts find the language they need.
    tc::setCurrentLanguage (0);
    EXPECT_EQ (differs.text, juce::String::fromUTF8 ("En Live, pero no como se envi\xc3\xb3 (marcador de inicio, marcador de fin): "
                                                     "revisa el clip en Live."));
    // A \x escape takes in all hex digits that follow it. When editing these literals, end the
    // string and start a new one if a letter from a to f or a digit comes right after an escaped
    // byte.
    EXPECT_EQ (differsJa.text, juce::String::fromUTF8 ("Live \xe3\x81\xab\xe5\x85\xa5\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x81\x8c"
                                                       "\xe3\x80\x81\xe9\x80\x81\xe3\x81\xa3\xe3\x81\x9f\xe5\x86\x85\xe5\xae\xb9\xe3\x81\xa8"
                                                       "\xe9\x81\x95\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99\xef\xbc\x88"
                                                       "\xe9\x96\x8b\xe5\xa7\x8b\xe3\x83\x9e\xe3\x83\xbc\xe3\x82\xab\xe3\x83\xbc\xe3\x80\x81"
                                                       "\xe7\xb5\x82\xe4\xba\x86\xe3\x83\x9e\xe3\x83\xbc\xe3\x82\xab\xe3\x83\xbc\xef\xbc\x89"
                                                       "\xef\xbc\x9aLive \xe3\x81\xa7\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x83\xe3\x83\x97\xe3\x82\x92"
                                                       "\xe7\xa2\xba\xe8\xaa\x8d\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82"));
    EXPECT_EQ (session.text, juce::String::fromUTF8 ("En Live: una pista nueva con 12 marcadores de warp (sesi\xc3\xb3n)."));
    EXPECT_EQ (playing.text, juce::String::fromUTF8 ("Nada enviado: Live est\xc3\xa1 sonando. Detenlo, haz clic en el "
                                                     "comp\xc3\xa1s de tu pista y ENVIAR de nuevo."));
    EXPECT_EQ (name.text, juce::String::fromUTF8 ("En Live: en %3 con 12 marcadores de warp, el 1 en el comp\xc3\xa1s 3."));
}

// An empty result means the text is no usable meter. Spaces around it and leading zeros go, so
// "04/04" becomes "4/4", but a space inside, as in "4 /4", is refused. The upper number runs from
// 1 to 99, and 5 is refused as the lower one. Length counts too: "0004/4" passes, while "00004/04"
// is refused although its numbers would also give 4/4.
TEST (LiveMeterText, NormalisesTimeSignatures)
{
    const std::pair<const char*, const char*> cases[] = {
        { " 6/8 ", "6/8" }, { "04/04", "4/4" }, { "99/16", "99/16" }, { "1/1", "1/1" }, { "0004/4", "4/4" },
        { "3/5", "" },      { "0/4", "" },      { "100/4", "" },      { "/4", "" },     { "4/", "" },
        { "4/4/4", "" },    { "12345678", "" }, { "", "" },           { "4 /4", "" },   { "a/4", "" },
        { "00004/04", "" },
    };
    // The quotes in the failure text make leading and trailing spaces visible.
    for (const auto& [in, out] : cases)
        EXPECT_EQ (tc::livelink::meterText (in), out) << "'" << in << "'";
}

// A set 1 is off when its distance from the grid's 1 isn't a whole number of bars. Live's beat is
// that remainder plus one: with the 1 at index 6 and four beats per bar, index 12 is 6 beats on, 6
// mod 4 = 2, so beat 3.
TEST (LiveOffLiveBars, FindsTheFirstSetOneOffTheBarLines)
{
    struct GridCase
    {
        int one, beatsPerBar, kind, beats;
        // Beat indices in ascending order; the first that is off the bar decides the result.
        std::vector<int> setOnes;
        // The index of that set 1 and Live's beat there, counted from 1. { -1, 0 } means there is
        // none.
        std::pair<int, int> expected;
    };
    // The speech row repeats the first row's numbers, so the kind alone silences it. Index 14
    // would be beat 2, as 13 mod 4 = 1, but a grid of 12 beats ends at index 11. In the last row
    // the meter is 3: index 3 is on a bar line, and 7 mod 3 = 1 gives beat 2.
    const GridCase cases[] = {
        { 1, 4, tc::Grid::fullTrack, 40, { 5, 10 }, { 10, 2 } },
        { 1, 4, tc::Grid::speech, 40, { 5, 10 }, { -1, 0 } },
        { 1, 4, tc::Grid::fullTrack, 40, { 5, 9 }, { -1, 0 } },
        { 6, 4, tc::Grid::fullTrack, 40, { 3, 6, 12 }, { 12, 3 } },   // at or before the 1: skipped
        { 1, 4, tc::Grid::fullTrack, 12, { 14 }, { -1, 0 } },         // past the last beat
        { 0, 0, tc::Grid::fullTrack, 40, { 7 }, { 7, 4 } },           // no meter reads as 4
        { 0, 3, tc::Grid::vocal, 40, { 3, 7 }, { 7, 2 } },
    };
    for (const auto& c : cases)
    {
        tc::Grid g;
        g.one = c.one;
        g.beatsPerBar = c.beatsPerBar;
        g.kind = c.kind;
        // How many beats there are matters here, not when they fall, so all times can be 0.
        g.beats.assign ((size_t) c.beats, 0.0);
        g.setOnes = c.setOnes;
        EXPECT_EQ (tc::livelink::offLiveBars (g), c.expected);
    }
}
} // namespace
