// The program against the real control-surface script: installed into a temporary
// HOME, run by python3 over the fake of Live's API (tests/livelink/script/live_host.py
// loads it as Live does and drives update_display), on a free port.
#include "analysis/Analysis.h"
#include "support/TestEnvironment.h"
#include "livelink/AnswerMessage.h"
#include "livelink/ScriptInstall.h"
#include "livelink/SendDecisions.h"
#include "livelink/SendJob.h"
#include "livelink/FakeLive.h"
#include "livelink/LiveLinkFixture.h"
#include "livelink/StandInPeer.h"
#include "support/AudioFixtures.h"
#include "writers/MainClip.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using tc::test::FakeLive;
using tc::test::LiveLink;
using tc::test::oneAudioTrackIn44;
using tc::test::tracks;
using Step = tc::livelink::AfterHello::Step;

// SetUp has already put the carried script in the temporary HOME, so the version that answers must
// equal carriedVersion(). The song is in 4 and the world in 4/4, which leaves afterHello nothing
// to ask: the step is send.
TEST_F (LiveLink, HelloGivesTheCarriedVersionAndTheSignature)
{
    FakeLive live (temp.folder, oneAudioTrackIn44);
    const auto hello = live.hello();
    ASSERT_TRUE (hello.reached);
    EXPECT_TRUE (hello.error.isEmpty()) << hello.error;
    EXPECT_EQ (hello.data["version"].toString(), tc::livelink::carriedVersion());
    EXPECT_EQ (hello.data["signature"].toString(), "4/4");
    EXPECT_EQ (tc::livelink::afterHello (hello, true, tc::livelink::carriedVersion(), song().grid).step, Step::send);
}

TEST_F (LiveLink, ASendMakesOneClipWithTheMarkersOfItsClip)
{
    // Nothing is sent before hello() has been answered. python needs time to start, and a send
    // made too early would find no listener.
    FakeLive live (temp.folder, oneAudioTrackIn44);
    ASSERT_TRUE (live.hello().reached);
    const auto a = song();
    tc::livelink::SendOptions options;
    options.spacing = tc::everyBar;
    options.port = live.port;
    const auto reply = tc::livelink::sendTrack (a, options);
    ASSERT_TRUE (reply.error.isEmpty()) << reply.error;

    // The expected markers are worked out here from the same analysis and spacing that the send
    // gets, so the loop below compares the set's content with mainClip's result and not with
    // typed-in numbers.
    const auto clip = tc::mainClip (a, a.file, 4, tc::everyBar, 124.0);
    // The world starts with the one track "Drums", so a count of 2 means the send has added its
    // own. If that doesn't happen within 5 s, set() still returns the last state it read, and the
    // assertion below reports the count.
    const auto set = live.set ([] (const juce::var& s) { return tracks (s) == 2; });
    ASSERT_EQ (tracks (set), 2);
    const auto placed = set["tracks"][1]["arrangement"];
    ASSERT_EQ (placed.size(), 1);
    const auto markers = placed[0]["markers"];
    // The sizes must agree before the loop runs, because it indexes both of the clip's vectors by
    // the set's marker count. Each marker in the set is a pair: time first, then beat.
    ASSERT_EQ (markers.size(), (int) clip.markerTimes.size());
    for (int i = 0; i < markers.size(); ++i)
    {
        EXPECT_NEAR ((double) markers[i][0], clip.markerTimes[(size_t) i], 1e-9);
        EXPECT_NEAR ((double) markers[i][1], clip.markerBeats[(size_t) i], 1e-9);
    }
    EXPECT_EQ (placed[0]["file_path"].toString(), a.file.getFullPathName());
    EXPECT_TRUE ((bool) placed[0]["warping"]);
    EXPECT_EQ ((int) placed[0]["warp_mode"], 4);

    // The 1 (clip beat 0) on bar 2: one bar of lead-in from the bar clicked at 0.
    EXPECT_DOUBLE_EQ ((double) placed[0]["start_time"] - (double) placed[0]["start_marker"], 4.0);
    // The message's number is checked against the markers found in the set, so the text can't
    // claim more or fewer than arrived.
    const auto o = tc::livelink::answerMessage (reply, 4, &a.grid);
    EXPECT_EQ (o.text, "In Live: a new track with " + juce::String (markers.size()) + " warp markers (arrangement).");
    EXPECT_EQ (o.level, 0);
}

TEST_F (LiveLink, AnotherVersionIsInstalledAgainAndNothingIsSent)
{
    const auto installed = tc::livelink::remoteScriptsFolder().getChildFile ("Tactora/__init__.py");
    const auto carried = installed.loadFileAsString();
    // The edit has to come before FakeLive is constructed, since its process starts in the
    // constructor and loads the script from this folder. `carried` keeps the text as installed,
    // for comparison after the reinstall.
    installed.replaceWithText (carried.replace ("VERSION = \"" + tc::livelink::carriedVersion() + "\"", "VERSION = \"0.9\""),
                               false, false, nullptr);

    FakeLive live (temp.folder, oneAudioTrackIn44);
    const auto hello = live.hello();
    ASSERT_EQ (hello.data["version"].toString(), "0.9");
    const auto next = tc::livelink::afterHello (hello, tc::livelink::scriptInstalled(), tc::livelink::carriedVersion(), song().grid);
    ASSERT_EQ (next.step, Step::reinstall);

    // Installing puts the carried text back on disk, but the running process still has 0.9 loaded.
    // That is why the box names both versions: the running one, then the new one.
    const auto result = tc::livelink::installScript();
    EXPECT_TRUE (result.wasOk());
    EXPECT_EQ (installed.loadFileAsString(), carried);
    EXPECT_TRUE (tc::livelink::reinstalledBox (result, next.running, next.carried).message.contains ("(0.9, new: "));
    // There is no event to wait for when nothing should happen, so a stray request gets 200 ms to
    // show up as a second track before the set is read.
    juce::Thread::sleep (200);
    EXPECT_EQ (tracks (live.set()), 1);
}

TEST_F (LiveLink, TheMeterQuestionsAnswersSendTheRightRequestOrNone)
{
    FakeLive live (temp.folder, oneAudioTrackIn44);
    const auto a = song (3);
    const auto next = tc::livelink::afterHello (live.hello(), true, tc::livelink::carriedVersion(), a.grid);
    ASSERT_EQ (next.step, Step::askMeter);
    EXPECT_EQ (next.ask.button1, "KEEP 4/4");
    EXPECT_EQ (next.ask.button2, "SWITCH TO 3/4");

    // The rows run in order against one fake Live, so each expectation includes the effects of the
    // rows before it: KEEP brings the count from 1 to 2, SWITCH to 3 and the set to 3/4, and
    // cancelling leaves both as they were. `said` may be null in the cancel row because nothing is
    // sent there and it isn't read.
    struct Answer
    {
        int button;
        int tracksAfter;
        const char* signatureAfter;
        const char* said;
    };
    const Answer answers[] = {
        { 1, 2, "4/4", "Live kept 4/4: set it to 3/4." },
        { 2, 3, "3/4", "The Live Set is now in 3/4." },
        { 0, 3, "3/4", nullptr },
    };
    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.button);
        // The result is an optional, and the test below it asks whether there is a value, not
        // whether it is non-zero: KEEP gives 0, which still sends. Only button 0 gives no value
        // here.
        const auto setMeter = tc::livelink::setMeterFor (answer.button, next.songMeter);
        if (setMeter)
        {
            tc::livelink::SendOptions options;
            options.setMeter = *setMeter;
            options.port = live.port;
            const auto reply = tc::livelink::sendTrack (a, options);
            EXPECT_TRUE (tc::livelink::answerMessage (reply, next.songMeter, &a.grid).text.endsWith (answer.said));
        }
        const auto set = live.set ([&answer] (const juce::var& s) { return tracks (s) == answer.tracksAfter; });
        EXPECT_EQ (tracks (set), answer.tracksAfter);
        EXPECT_EQ (set["signature"].toString(), answer.signatureAfter);
    }
}

TEST_F (LiveLink, AWavCopyThatCantBeWrittenSendsNothing)
{
    FakeLive live (temp.folder, oneAudioTrackIn44);
    ASSERT_TRUE (live.hello().reached);
    // The extension makes song() set needsWav, so this send has to write a WAV copy first.
    const auto a = song (4, ".ogg");
    const auto folder = tc::livelink::sendFolder();
    ASSERT_EQ (folder, home.getChildFile ("Music/Tactora/Audio"));
    // SetUp has deleted Music, so the parent must be made before a plain file can take the audio
    // folder's place. With a file at that path the folder can't be created and the copy fails.
    // TearDown removes it together with Music.
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("a file where the audio folder should be");

    tc::livelink::SendOptions options;
    options.port = live.port;
    const auto reply = tc::livelink::sendTrack (a, options);
    // The script did answer hello(), yet `reached` is false: the send ends at the failed copy, and
    // the track count at the end shows that the set was left alone.
    EXPECT_FALSE (reply.reached);
    EXPECT_TRUE (reply.error.startsWith ("Can't write ")) << reply.error;
    const auto o = tc::livelink::answerMessage (reply, 4, &a.grid);
    EXPECT_EQ (o.text, "Live: " + reply.error);
    EXPECT_EQ (o.level, 2);
    juce::Thread::sleep (200);
    EXPECT_EQ (tracks (live.set()), 1);
}

} // namespace
