/*
 * Builds clips by hand, has zovoRequest turn them into JSON requests, and checks which members
 * appear, in which order and with which values. The later tests go one level up: sendTrack turns
 * an analysis into a request and sends it to a StandInPeer on a local port, which records what it
 * read and answers as the test dictates. A request that can't be built comes back void with its
 * reason in the error argument, so the tests look at both.
 */
#include "livelink/ZovoRequest.h"

#include "analysis/Analysis.h"
#include "livelink/SendJob.h"
#include "livelink/StandInPeer.h"
#include "support/AudioFixtures.h"
#include "support/EncodedAudio.h"
#include "support/TempFolder.h"
#include "writers/MainClip.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
using tc::livelink::Placement;

// A song at 120 BPM whose 1 lies `leadIn` beats after the start of its 10 s file.
tc::ClipSpec song (double leadIn, int beatsPerBar = 4)
{
    // With leadIn 8, beat 0 is at 4.0 s and the start of the file is beat -8. The file lasts
    // 441000 / 44100 = 10 s, or 20 beats, so it ends at beat 12.
    tc::ClipSpec c;
    c.file = juce::File ("/music/Song.wav");
    c.name = "Song";
    c.lengthInSamples = 441000;
    c.sampleRate = 44100.0;
    c.beatsPerBar = beatsPerBar;
    for (int i = 0; i < 8; ++i)
    {
        c.markerTimes.push_back (0.5 * leadIn + 0.5 * i);
        c.markerBeats.push_back (i);
    }
    return c;
}

// An unwarped clip that still carries two markers: 20.67 beats over 10 s is 124 BPM, which puts
// beat 0 at 2.0 s, the first sound the table test passes in. The request must leave these markers
// out.
tc::ClipSpec speech()
{
    tc::ClipSpec c;
    c.file = juce::File ("/music/Talk.wav");
    c.name = "Talk";
    c.lengthInSamples = 441000;
    c.warped = false;
    c.markerTimes = { 0.0, 10.0 };
    c.markerBeats = { -4.1333333333333333, 16.533333333333333 };
    return c;
}

// The names in the order they were set, since a DynamicObject keeps insertion order. The request
// has to be an object: a void var has none to read, so callers check the error first.
juce::StringArray names (const juce::var& request)
{
    juce::StringArray n;
    for (const auto& p : request.getDynamicObject()->getProperties())
        n.add (p.name.toString());
    return n;
}

// One request to build and what it must hold. A setMeter of 0 asks for no change of signature;
// barBeat and startBeat are the expected bar_beat and start_beat.
struct Case
{
    const char* name;
    tc::ClipSpec clip;
    int setMeter;
    Placement placement;
    double barBeat;
    double startBeat;
    juce::StringArray members;
};

TEST (ZovoRequest, MembersInWireOrder)
{
    const juce::StringArray always { "cmd", "path", "name", "warped", "zovo_mode", "markers",
                                     "start_beat", "end_beat", "bar_beat", "first_sound" };
    // Works on a copy, so one row's extras don't leak into the next. The extras come after the
    // common members, in the order given.
    auto with = [&always] (std::initializer_list<const char*> extra) {
        auto m = always;
        for (auto* e : extra)
            m.add (e);
        return m;
    };
    // By default bar_beat is the lead-in rounded up to whole bars: 0.03 beats gives 4, 8.0 stays
    // 8, 8.5 gives 12, and one beat of a waltz gives 3. With the first placement flag set, 0.03
    // gives 0 instead. The second flag adds "target".
    const Case cases[] = {
        { "speech", speech(), 0, { true, false }, 0.0, 0.0, with ({ "speech_on_bar" }) },
        { "speech on the selected track", speech(), 4, { false, true }, 0.0, 0.0, with ({ "target", "speech_on_bar" }) },
        { "the 1 just after the start", song (0.03), 0, {}, 4.0, -0.03, with ({ "time_signature" }) },
        { "...and the clip on the 1", song (0.03), 0, { true, false }, 0.0, -0.03, with ({ "time_signature", "clip_start" }) },
        { "two bars of lead-in", song (8.0), 0, {}, 8.0, -8.0, with ({ "time_signature" }) },
        { "...and the clip on the 1", song (8.0), 0, { true, false }, 8.0, -8.0, with ({ "time_signature", "clip_start" }) },
        { "a beat over two bars", song (8.5), 0, {}, 12.0, -8.5, with ({ "time_signature" }) },
        { "a waltz, KEEP", song (1.0, 3), 0, {}, 3.0, -1.0, with ({ "time_signature" }) },
        { "a waltz, SWITCH", song (1.0, 3), 3, {}, 3.0, -1.0, with ({ "time_signature", "set_signature" }) },
        { "the selected track", song (0.0), 0, { false, true }, 0.0, 0.0, with ({ "time_signature", "target" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        const auto r = tc::livelink::zovoRequest (c.clip, 2.0, c.setMeter, c.placement, error);
        // Has to stop the test here: names() would follow a null object if no request was made.
        ASSERT_TRUE (error.isEmpty());
        EXPECT_EQ (names (r), c.members);
        EXPECT_EQ (r["cmd"].toString(), "zovo");
        EXPECT_EQ (r["path"].toString(), c.clip.file.getFullPathName());
        EXPECT_EQ (r["name"].toString(), c.clip.name);
        EXPECT_EQ ((bool) r["warped"], c.clip.warped);
        // Checks the type as well as the value, since a double 4.0 would be written differently in
        // the JSON.
        EXPECT_TRUE (r["zovo_mode"].isInt() && (int) r["zovo_mode"] == 4);
        EXPECT_DOUBLE_EQ ((double) r["bar_beat"], c.barBeat);
        EXPECT_NEAR ((double) r["start_beat"], c.startBeat, 1e-9);
        EXPECT_DOUBLE_EQ ((double) r["first_sound"], 2.0);
        if (c.clip.warped)
        {
            // The beat at the end of the 10 s file, on the song's 120 BPM.
            EXPECT_NEAR ((double) r["end_beat"], 20.0 + c.startBeat, 1e-9);
            // Each marker is a pair of seconds and beat. The size is asserted first because the
            // lines below index the second one.
            ASSERT_EQ (r["markers"].size(), (int) c.clip.markerTimes.size());
            EXPECT_EQ ((double) r["markers"][1][0], c.clip.markerTimes[1]);
            EXPECT_EQ ((double) r["markers"][1][1], c.clip.markerBeats[1]);
            const int m = c.clip.beatsPerBar;
            // Comparing the JSON text pins the form as well as the numbers: [3, 4] for the waltz.
            EXPECT_EQ (juce::JSON::toString (r["time_signature"], true), juce::JSON::toString (juce::Array<juce::var> { m, 4 }, true));
        }
        else
        {
            // Speech goes out with an empty list and an end of 0, although its clip has two
            // markers and a length.
            EXPECT_EQ (r["markers"].size(), 0);
            EXPECT_EQ ((double) r["end_beat"], 0.0);
            EXPECT_TRUE ((bool) r["speech_on_bar"]);
        }
        if (c.setMeter == 3)
        {
            EXPECT_EQ (juce::JSON::toString (r["set_signature"], true), juce::JSON::toString (juce::Array<juce::var> { 3, 4 }, true));
        }
    }
}

TEST (ZovoRequest, AWarpedClipWithFewerThanTwoMarkersIsRefused)
{
    // Both lists are cut together, because a marker is a time and a beat at the same index.
    auto clip = song (1.0);
    clip.markerTimes.resize (1);
    clip.markerBeats.resize (1);
    juce::String error;
    EXPECT_TRUE (tc::livelink::zovoRequest (clip, 0.0, 0, {}, error).isVoid());
    EXPECT_EQ (error, "This track has fewer than two warp markers: nothing sent.");
}

TEST (ZovoRequest, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    // Copied into a string because the next setlocale call may overwrite the buffer this pointer
    // leads to.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "tools/deps.sh adds this locale";
    juce::String error;
    // The numbers are formatted while the comma locale is active. The locale is put back before
    // the checks, so a failed one can't leave it set for later tests.
    const auto line = juce::JSON::toString (tc::livelink::zovoRequest (song (0.03), 2.5, 0, {}, error), true);
    std::setlocale (LC_ALL, previous.c_str());
    EXPECT_TRUE (line.contains ("\"first_sound\": 2.5")) << line;
    // 0.015 is the first marker's time: half a second a beat times a lead-in of 0.03 beats.
    EXPECT_TRUE (line.contains ("0.015")) << line;
    EXPECT_FALSE (line.contains ("0,015") || line.contains ("2,5")) << line;
}

TEST (SendTrack, AnMp3GoesAsItsWavCopy)
{
    if (! tc::test::hasFfmpegEncoder ("libmp3lame"))
        GTEST_SKIP() << "this FFmpeg has no MP3 encoder";
    tc::test::TempFolder dir;
    const auto mp3 = dir.file ("Song.mp3");
    ASSERT_EQ (tc::test::encodeWithFfmpeg (mp3, "mp3", "libmp3lame", tc::test::testSignal (2, 44100 * 3, 44100), 44100), "");

    tc::Analysis a;
    a.file = mp3;
    a.needsWav = true;
    a.sampleRate = 44100.0;
    a.lengthInSamples = 44100 * 3;
    // Six beats from 0.25 s to 2.75 s, half a second apart, all inside the three-second file.
    for (int i = 0; i < 6; ++i)
        a.grid.beats.push_back (0.25 + 0.5 * i);
    a.grid.tempo = 120.0;

    // Records the request before it answers, so it is already in peer.requests() when sendTrack
    // returns.
    tc::test::StandInPeer peer ([] (int fd, tc::test::StandInPeer& p) {
        p.record (p.readRequest (fd));
        tc::test::StandInPeer::send (fd, "{\"ok\":true,\"markers\":6,\"total\":6}\n");
    });
    tc::livelink::SendOptions options;
    options.folder = dir.file ("Audio");
    options.port = peer.port();
    const auto reply = tc::livelink::sendTrack (a, options);
    EXPECT_TRUE (reply.error.isEmpty()) << reply.error;

    const auto sent = peer.requests();
    ASSERT_EQ (sent.size(), 1u);
    const auto request = juce::JSON::parse (juce::String::fromUTF8 (sent[0].data(), (int) sent[0].size()));
    // The copy keeps the base name and changes the extension; the request must point to it and not
    // to the MP3.
    const auto copy = dir.file ("Audio").getChildFile ("Song.wav");
    EXPECT_EQ (request["path"].toString(), copy.getFullPathName());
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_EQ (request["name"].toString(), "Song");
    EXPECT_EQ (request["markers"].size(), 6);
}
} // namespace

namespace
{
// A reply whose bytes keep coming, one at a time, and whose line feed never does: the
// send's deadline is injected, so the two-minute wait is a fraction of a second here.
TEST (SendTrack, AReplyStillDrippingAtTheDeadlineIsNoAnswer)
{
    tc::test::TempFolder dir;
    tc::Analysis a;
    a.file = dir.file ("Song.wav");
    a.sampleRate = 44100.0;
    a.lengthInSamples = 44100 * 3;
    a.numChannels = 1;
    for (int i = 0; i < 6; ++i)
        a.grid.beats.push_back (0.25 + 0.5 * i);
    a.grid.tempo = 120.0;
    juce::AudioBuffer<float> silence (1, 44100 * 3);
    silence.clear();
    ASSERT_TRUE (tc::test::writeAudio (a.file, silence, 44100.0));

    // The JSON is complete after 33 bytes, about 165 ms, but no line feed follows. The 200 spaces
    // stretch the reply past a second, well over the 400 ms deadline. A timeout that started
    // afresh with each byte would never expire here.
    tc::test::StandInPeer peer ([] (int fd, tc::test::StandInPeer& p) {
        p.record (p.readRequest (fd));
        for (const char c : std::string (R"({"ok":true,"markers":6,"total":6})") + std::string (200, ' '))
        {
            tc::test::StandInPeer::send (fd, std::string (1, c));
            p.pause (5);
        }
    });
    tc::livelink::SendOptions options;
    options.folder = dir.file ("Audio");
    options.port = peer.port();
    options.answerTimeoutMs = 400;
    const auto reply = tc::livelink::sendTrack (a, options);
    // The connection was made, which tells this failure from nobody listening. The JSON that did
    // arrive is not handed on.
    EXPECT_TRUE (reply.reached);
    EXPECT_EQ (reply.error, "Live didn't answer");
    EXPECT_TRUE (reply.data.isVoid());
}
} // namespace
