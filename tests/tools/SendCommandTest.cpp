// The harness's send: a track's analysis in the harness's JSON, sent to the real script
// over the fake of Live's API, with Live's answer as the status line words it.
#include "AnalysisJson.h"
#include "livelink/FakeLive.h"
#include "livelink/LiveLinkFixture.h"
#include "support/Harness.h"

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
} // namespace
