// The harness's send: a track's analysis in the harness's JSON, sent to the real script
// over the fake of Live's API, with Live's answer as the status line words it.
#include "AnalysisJson.h"
#include "livelink/AnswerMessage.h"
#include "livelink/FakeLive.h"
#include "livelink/LiveLinkFixture.h"
#include "livelink/SendJob.h"
#include "support/Harness.h"
#include "writers/MainClip.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::FakeLive;
using tc::test::LiveLink;
using tc::test::oneAudioTrackIn44;
using tc::test::tracks;

tc::test::HarnessRun harnessSend (const juce::StringArray& args)
{
    return tc::test::runHarness ("send", args, 150000);
}

TEST_F (LiveLink, TheHarnessSendsAndWordsTheAnswer)
{
    FakeLive live (temp.folder, oneAudioTrackIn44);
    ASSERT_TRUE (live.hello().reached);
    const auto json = temp.folder.getChildFile ("song.json");
    json.replaceWithText (tc::harness::analysisToJson (song()));

    const auto sent = harnessSend ({ json.getFullPathName(), "--port", juce::String (live.port), "--spacing", "bar" });
    EXPECT_EQ (sent.code, 0) << sent.out;
    EXPECT_TRUE (sent.out.startsWith ("In Live: a new track with ")) << sent.out;
    EXPECT_EQ (tracks (live.set ([] (const juce::var& s) { return tracks (s) == 2; })), 2);

    const auto nobody = harnessSend ({ json.getFullPathName(), "--port", juce::String (tc::test::freePort()) });
    EXPECT_EQ (nobody.code, 1);
    EXPECT_EQ (nobody.out.trim(), "Live: Live isn't listening");
    EXPECT_EQ (harnessSend ({ json.getFullPathName(), "--port", "0" }).code, 1);

    FakeLive playing (temp.folder, R"({"tracks": [{"name": "Drums"}], "playing": true})");
    ASSERT_TRUE (playing.hello().reached);
    const auto refused = harnessSend ({ json.getFullPathName(), "--port", juce::String (playing.port) });
    EXPECT_EQ (refused.code, 1);
    EXPECT_EQ (refused.out.trim(),
               "Nothing sent: Live is playing. Stop Live, click the bar on your track, then SEND again.");
    EXPECT_EQ (harnessSend ({ json.getFullPathName(), "--spacing", "often" }).code, 1);
}

// The check a person with Live runs (tools/live-check), here against the fake: it sends its
// click track through the harness and compares what Live holds with what it sent.
TEST_F (LiveLink, TheLiveCheckComparesWhatLiveHoldsWithWhatWasSent)
{
    struct Case
    {
        const char* quirks;
        int code;
        const char* verdict;
    };
    const Case cases[] = {
        { "workable", 0, "Live holds what was sent." },
        { "all", 1, "Live holds something else than was sent" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.quirks);
        FakeLive live (temp.folder, juce::String (R"({"tracks": [{"name": "Drums"}], "selected": 0, "quirks": ")") + c.quirks + "\"}");
        ASSERT_TRUE (live.hello().reached);
        juce::ChildProcess check;
        ASSERT_TRUE (check.start (juce::StringArray { TACTORA_PYTHON, "-B", juce::String (TACTORA_SOURCE_DIR) + "/tools/live-check/live_check.py",
                                                      "--harness", TACTORA_HARNESS, "--port", juce::String (live.port),
                                                      "--folder", temp.folder.getChildFile ("check").getFullPathName() },
                                  juce::ChildProcess::wantStdOut));
        const auto out = check.readAllProcessOutput();
        ASSERT_TRUE (check.waitForProcessToFinish (150000));
        EXPECT_EQ ((int) check.getExitCode(), c.code) << out;
        EXPECT_TRUE (out.contains ("the 1's bar")) << out;
        EXPECT_TRUE (out.contains (c.verdict)) << out;
    }
}

// Live as public projects found Live 12 to behave (tests/livelink/script/Live.py names
// each behaviour and its source): what the script can work around gives the clip as
// sent; what it can't (no Complex warp mode in Live Intro) still gives the clip, and the
// status says what differs instead of a plain success.
TEST_F (LiveLink, TheHarnessSendsToAStricterLive)
{
    const auto json = temp.folder.getChildFile ("song.json");
    json.replaceWithText (tc::harness::analysisToJson (song()));
    const auto a = song();
    const auto clip = tc::mainClip (a, a.file, 4, tc::everyBar, 124.0);
    struct Case
    {
        const char* quirks;
        juce::String said;
        int level;
    };
    const Case cases[] = {
        { "workable", "In Live: a new track with " + juce::String ((int) clip.markerTimes.size()) + " warp markers (arrangement).", 0 },
        { "all", "In Live, but not as sent (warp mode): check the clip in Live.", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.quirks);
        FakeLive live (temp.folder, juce::String (R"({"tracks": [{"name": "Drums"}], "selected": 0, "quirks": ")") + c.quirks + "\"}");
        ASSERT_TRUE (live.hello().reached);
        const auto sent = harnessSend ({ json.getFullPathName(), "--port", juce::String (live.port), "--spacing", "bar" });
        EXPECT_EQ (sent.code, 0) << sent.out;
        EXPECT_EQ (sent.out.trim(), c.said);
        tc::livelink::SendOptions options;
        options.spacing = tc::everyBar;
        options.port = live.port;
        const auto reply = tc::livelink::sendTrack (a, options);
        EXPECT_EQ (tc::livelink::answerMessage (reply, 4, &a.grid).level, c.level);
        EXPECT_EQ ((int) reply.data["markers"], (int) clip.markerTimes.size());
        EXPECT_EQ (tracks (live.set ([] (const juce::var& s) { return tracks (s) == 3; })), 3);
    }
}
} // namespace
