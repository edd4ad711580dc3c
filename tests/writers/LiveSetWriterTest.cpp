/*
 * Writes whole Live sets, gzipped XML, into a temporary folder and checks what reads back.
 * SetFolder supplies the audio files and the target path, tc::writeLiveSet writes, and readSet()
 * with the lookup helpers turns the result into elements to compare. For faults that a normal call
 * cannot produce, the tests use the detail version of the writer, which also takes the template's
 * bytes and a function that opens the output stream. The last test compares the written elements
 * with sets saved by Live itself.
 */
#include "writers/LiveSetWriter.h"

#include "writers/ArrangementLayout.h"
#include "writers/LiveSchema.h"
#include "writers/LiveSetWriterDetail.h"
#include "writers/LiveXml.h"
#include "writers/WriterFixtures.h"

#include "support/TempFolder.h"

#include <BinaryData.h>

#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>

using tc::test::clipFromTo;

namespace
{
// Relative to an AudioTrack element. The damaged-template test puts the track's own path in front
// of it.
const char* clipPath = "DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events/AudioClip";

juce::String templateText()
{
    return tc::test::gunzip (BinaryData::Live12Template_als, (size_t) BinaryData::Live12Template_alsSize);
}

/** A folder with audio files for the clips; deleted afterwards. */
struct SetFolder : tc::test::TempFolder
{
    // The writer needs the file to exist but does not decode it: length and sample rate come from
    // the ClipSpec, so a line of text will do as content.
    juce::File audio (const juce::String& name) const
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText ("not really audio");
        return f;
    }

    /** A 4/4 clip of 16 beats from its 1 playing a file of the folder. */
    tc::ClipSpec plainClip() const
    {
        auto clip = clipFromTo (0, 16);
        clip.file = audio ("a.wav");
        return clip;
    }

    // Only names the target and creates nothing, so tests can use exists() to see whether a write
    // took place.
    juce::File set() const { return folder.getChildFile ("set.als"); }

    /** Files in the folder other than the audio and the set: temporaries left behind. */
    juce::StringArray strays() const
    {
        juce::StringArray names;
        // The search includes folders but does not go into them. "old" is the folder one test uses
        // as a target that cannot be replaced; a test that makes other entries of its own must
        // call this before it does so, or they count as strays.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (! f.hasFileExtension ("wav") && f.getFileName() != "set.als" && f.getFileName() != "old")
                names.add (f.getFileName());
        return names;
    }
};

/** 4/4 song: beats every 0.5 s, the 1 at 1 s, so S = -2; 20 s long. */
tc::ClipSpec song (const juce::File& audio)
{
    // The markers all lie on one line of 2 beats per second: 9 s is (9 - 1) * 2 = beat 16, and 20
    // s is beat 38. The inner markers are there to show that the writer keeps each of them.
    auto clip = clipFromTo (-2.0, 38.0, 20.0);
    clip.file = audio;
    clip.name = "Song";
    clip.markerTimes = { 0.0, 1.0, 9.0, 20.0 };
    clip.markerBeats = { -2.0, 0.0, 16.0, 38.0 };
    return clip;
}

tc::ClipSpec waltz (const juce::File& audio)
{
    // 30 beats in 15 s, again 2 per second. The odd bar starts at beat 9, after three full bars of
    // 3/4, and has 2 beats. The line break and control character in the name must be gone from the
    // track names in the set.
    auto clip = clipFromTo (-0.5, 29.5, 15.0);
    clip.file = audio;
    clip.name = "Waltz\n\x02";
    clip.beatsPerBar = 3;
    clip.oddBars = { { 9.0, 2 } };
    return clip;
}

tc::ClipSpec speech (const juce::File& audio)
{
    auto clip = clipFromTo (-4.1333333333333333, 16.533333333333333, 10.0);
    clip.file = audio;
    clip.name = "Talk";
    clip.warped = false;
    return clip;
}

std::unique_ptr<juce::XmlElement> readSet (const juce::File& file)
{
    // Gives null when the unpacked text is not XML, so callers can use the result as a check that
    // the file is whole.
    return juce::parseXML (tc::test::gunzip (file));
}

// Takes a pointer so that results of tc::at, tracks and envelopes can be passed straight in. A
// missing element gives a text that no expected value matches.
juce::String valueAt (juce::XmlElement* e, const char* path)
{
    auto* found = tc::at (e, path);
    return found != nullptr ? found->getStringAttribute ("Value") : "<missing>";
}

// The pointers belong to root's tree and are good only as long as root lives. Other kinds of
// track, such as the return tracks, are left out.
std::vector<juce::XmlElement*> audioTracks (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> out;
    for (auto* t : tc::at (&root, "LiveSet/Tracks")->getChildIterator())
        if (t->hasTagName ("AudioTrack"))
            out.push_back (t);
    return out;
}

// Finds the envelope as the set links it: the PointeeId of the right one equals the Id of the
// mixer's time signature target. A writer that renumbers one side without the other therefore
// makes this return null.
juce::XmlElement* timeSignatureEvents (juce::XmlElement& root)
{
    auto* mainTrack = tc::at (&root, "LiveSet/MainTrack");
    const auto target = tc::at (mainTrack, "DeviceChain/Mixer/TimeSignature/AutomationTarget")->getStringAttribute ("Id");
    for (auto* env : tc::at (mainTrack, "AutomationEnvelopes/Envelopes")->getChildIterator())
        if (valueAt (env, "EnvelopeTarget/PointeeId") == target)
            return tc::at (env, "Automation/Events");
    return nullptr;
}

// Makes a stream opener that acts like a disk with room for the given number of bytes. What fits
// really is written to the temporary file, so a failed write leaves something behind that the
// writer has to clean up.
tc::writers::detail::OpenSetStream failingAfter (size_t bytes)
{
    struct Failing : juce::OutputStream
    {
        explicit Failing (juce::File f, size_t limit) : file (std::move (f)), left (limit) {}
        bool write (const void* data, size_t size) override
        {
            // A block that does not fit is refused whole. The test comes before the subtraction
            // because left is unsigned and would wrap round to a huge amount of room.
            if (size > left)
                return false;
            left -= size;
            return file.appendData (data, size);
        }
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return 0; }
        juce::File file;
        size_t left;
    };
    // bytes is captured by value, as the opener is called after failingAfter has returned.
    return [bytes] (const juce::File& temporary) -> std::unique_ptr<juce::OutputStream> {
        return std::make_unique<Failing> (temporary, bytes);
    };
}

// Packs the text again because the writer expects a gzipped template. Everything else is as in a
// normal write, including the real file stream, so an error can be put down to the XML.
juce::Result writeWithTemplate (const juce::File& out, const std::vector<tc::ClipSpec>& clips, const juce::String& xml)
{
    const auto block = tc::test::gzip (xml);
    return tc::writers::detail::writeLiveSet (out, clips, 120.0, 0, 4, block.getData(), block.getSize(), tc::writers::detail::openSetFile);
}

// The first id the writer may hand out; tests add to it to work out the ids they expect.
int templateNextId()
{
    auto root = juce::parseXML (templateText());
    return valueAt (root.get(), "LiveSet/NextPointeeId").getIntValue();
}

// Counts the elements in the template's track that carry an id of their own, by the same rule as
// the id checks in the test below. Each clip's track uses up this many ids; if the rule changes in
// one place it must change in the others.
int targetsPerTrack()
{
    auto root = juce::parseXML (templateText());
    int count = 0;
    tc::forEachDescendant (tc::at (root.get(), "LiveSet/Tracks/AudioTrack"), [&] (juce::XmlElement& e) {
        if (e.hasAttribute ("Id") && (e.getTagName().endsWith ("Target") || e.getTagName() == "Pointee"))
            ++count;
    });
    return count;
}
} // namespace

TEST (LiveSetWriter, ThreeClipsReadBackConsistent)
{
    // A warped song in 4/4, a warped waltz with an odd bar and unwarped speech, so that one set
    // takes the writer through both kinds of clip and several changes of meter.
    SetFolder folder;
    const std::vector<tc::ClipSpec> clips { song (folder.audio ("song.wav")), waltz (folder.audio ("waltz.wav")),
                                            speech (folder.audio ("talk.wav")) };
    const auto out = folder.set();
    const auto result = tc::writeLiveSet (out, clips, 123.456, 2, 0);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (folder.strays().isEmpty()) << folder.strays().joinIntoString (",");

    const auto text = tc::test::gunzip (out);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ableton"));
    // An infinite or NaN number printed into an attribute would end in one of these just before
    // the closing quote.
    EXPECT_FALSE (text.containsIgnoreCase ("inf\"") || text.containsIgnoreCase ("nan\""));
    auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    auto* liveSet = tc::at (root.get(), "LiveSet");

    // Ids: unique, below NextPointeeId; every PointeeId names one of them.
    std::set<juce::String> ids;
    std::vector<juce::String> pointees;
    tc::forEachDescendant (liveSet, [&] (juce::XmlElement& e) {
        // insert() reports false for an id already seen, which is how duplicates show up. Pointees
        // are only gathered here, since one may come before the target it names.
        if (e.hasAttribute ("Id") && (e.getTagName().endsWith ("Target") || e.getTagName() == "Pointee"))
        {
            EXPECT_TRUE (ids.insert (e.getStringAttribute ("Id")).second) << "duplicate id " << e.getStringAttribute ("Id");
        }
        if (e.hasTagName ("PointeeId"))
            pointees.push_back (e.getStringAttribute ("Value"));
    });
    const int next = valueAt (liveSet, "NextPointeeId").getIntValue();
    // Three tracks each take a full block of ids starting at the template's counter. The new
    // counter is the first id after the last block, which the loop below relies on as its upper
    // bound.
    EXPECT_EQ (next, templateNextId() + 3 * targetsPerTrack());
    for (const auto& id : ids)
        EXPECT_LT (id.getIntValue(), next);
    for (const auto& p : pointees)
        EXPECT_TRUE (ids.count (p) == 1) << "PointeeId " << p << " resolves to nothing";

    // Tracks in clip order before the return tracks, renumbered from the template's counter.
    const auto tracks = audioTracks (*root);
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (tc::at (liveSet, "Tracks")->getChildElement (3)->getTagName(), "ReturnTrack");
    // Runs on across the tracks: ids are handed out in document order without gaps, and the second
    // track goes on where the first one stopped. The tracks' own Id attributes count separately,
    // from 100.
    int expectedId = templateNextId();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        EXPECT_EQ (tracks[i]->getIntAttribute ("Id"), 100 + (int) i);
        tc::forEachDescendant (tracks[i], [&] (juce::XmlElement& e) {
            if (e.hasAttribute ("Id") && (e.getTagName().endsWith ("Target") || e.getTagName() == "Pointee"))
            {
                EXPECT_EQ (e.getIntAttribute ("Id"), expectedId++);
            }
        });
    }
    EXPECT_EQ (valueAt (tracks[1], "Name/EffectiveName"), "Waltz");
    EXPECT_EQ (valueAt (tracks[1], "Name/UserName"), "Waltz");

    // Tempo rounded to 0.01 in 17 digits, in the mixer and its automation.
    auto* mainTrack = tc::at (liveSet, "MainTrack");
    EXPECT_EQ (valueAt (mainTrack, "DeviceChain/Mixer/Tempo/Manual"), "123.45999999999999");
    // The count matters because the comparison sits inside the callback: without an event it would
    // never run and the test would pass.
    int floats = 0;
    tc::forEachDescendant (mainTrack, [&] (juce::XmlElement& e) {
        if (e.hasTagName ("FloatEvent"))
        {
            ++floats;
            EXPECT_EQ (e.getStringAttribute ("Value"), "123.45999999999999");
        }
    });
    EXPECT_EQ (floats, 1);

    // Every time-signature change sits on a bar line of the ruler before it.
    auto* events = timeSignatureEvents (*root);
    ASSERT_NE (events, nullptr);
    double rulerStart = 0.0;   // the first event's ruler starts with the set
    // Stays 0 until the first event has been read. The first pass takes the other branch below, so
    // there is no division by it.
    int rulerMeter = 0;
    int count = 0;
    for (auto* e : events->getChildIterator())
    {
        const double time = e->getStringAttribute ("Time").getDoubleValue();
        if (count++ == 0)
        {
            EXPECT_EQ (e->getStringAttribute ("Time"), "-63072000");
        }
        else
        {
            // Measures from the previous change in bars of the meter it set. The result must be
            // whole, and at least 1, so no change cuts a bar short or falls on the same spot as
            // the one before it.
            const double bars = (time - rulerStart) / rulerMeter;
            EXPECT_NEAR (bars, std::round (bars), 1e-9) << "event at " << time;
            EXPECT_GE (bars, 1.0 - 1e-9) << "event at " << time;
            rulerStart = time;
        }
        // For meters in quarter notes the value is 197 plus the beats per bar: 201 is 4/4, 200 is
        // 3/4 and 199 is 2/4.
        rulerMeter = e->getIntAttribute ("Value") - 197;
    }
    EXPECT_EQ (valueAt (mainTrack, "DeviceChain/Mixer/TimeSignature/Manual"), "201");
    // The song, the waltz with its odd bar, and back to 4/4 for the speech.
    const auto layout = tc::layOutArrangement (clips, 2, 0);
    EXPECT_EQ (count, (int) layout.events.size());
    // Five changes: 4/4 for the song, 3/4 for the waltz, 2/4 for its odd bar, 3/4 again, then 4/4
    // for the speech.
    EXPECT_EQ (layout.events.size(), 5u);

    // Each clip's warp markers read back as its description (plus Live's closing marker
    // on warped clips).
    for (size_t i = 0; i < clips.size(); ++i)
    {
        auto* clip = tc::at (tracks[i], clipPath);
        ASSERT_NE (clip, nullptr);
        auto* markers = tc::at (clip, "WarpMarkers");
        if (! clips[i].warped)
        {
            // Unwarped clips get two markers of the writer's own making, so there is nothing in
            // the ClipSpec to compare them with.
            EXPECT_EQ (markers->getNumChildElements(), 2);
            continue;
        }
        ASSERT_EQ ((size_t) markers->getNumChildElements(), clips[i].markerTimes.size() + 1);
        for (size_t m = 0; m < clips[i].markerTimes.size(); ++m)
        {
            auto* marker = markers->getChildElement ((int) m);
            // Exact equality on purpose: the text must carry enough digits to give back the same
            // double, not just a close one.
            EXPECT_EQ (std::stod (marker->getStringAttribute ("SecTime").toStdString()), clips[i].markerTimes[m]);
            EXPECT_EQ (std::stod (marker->getStringAttribute ("BeatTime").toStdString()), clips[i].markerBeats[m]);
        }
        // The first marker's beat is the clip's start counted from its 1. For the song that is -2,
        // so its clip begins two beats before the place the layout gives its 1. The layout above
        // has to be made with the same arguments as the set.
        EXPECT_EQ (clip->getStringAttribute ("Time"), tc::num (layout.onePositions[i] + clips[i].markerBeats[0]));
    }

    // The transport loop: the first clip's first eight bars.
    EXPECT_EQ (valueAt (liveSet, "Transport/LoopStart"), "4");
    // Eight bars of 4 beats. The loop starts on the clip's 1 at beat 4 and leaves out the lead-in.
    EXPECT_EQ (valueAt (liveSet, "Transport/LoopLength"), "32");
    EXPECT_EQ (valueAt (liveSet, "Transport/CurrentTime"), "4");
    EXPECT_EQ (valueAt (liveSet, "Transport/LoopOn"), "false");
}

TEST (LiveSetWriter, MixedMetersMakeEnumEvents)
{
    SetFolder folder;
    const auto out = folder.set();
    const auto four = folder.plainClip();
    auto three = four;
    three.beatsPerBar = 3;
    // With 0 as the last argument each clip keeps its own meter. The first clip fills four bars of
    // 4/4, so 3/4 begins at 16. Sixteen beats of 3/4 need a sixth bar, 18 beats in all, so 4/4
    // returns at 16 + 18 = 34.
    ASSERT_TRUE (tc::writeLiveSet (out, { four, three, four }, 120, 0, 0).wasOk());
    auto root = readSet (out);
    auto* events = timeSignatureEvents (*root);
    ASSERT_EQ (events->getNumChildElements(), 3);
    const char* expected[][3] = { { "0", "-63072000", "201" }, { "1", "16", "200" }, { "2", "34", "201" } };
    for (int j = 0; j < 3; ++j)
    {
        auto* e = events->getChildElement (j);
        EXPECT_EQ (e->getTagName(), "EnumEvent");
        EXPECT_EQ (e->getStringAttribute ("Id"), expected[j][0]);
        EXPECT_EQ (e->getStringAttribute ("Time"), expected[j][1]);
        EXPECT_EQ (e->getStringAttribute ("Value"), expected[j][2]);
    }

    // The whole set in 3/4.
    ASSERT_TRUE (tc::writeLiveSet (out, { four, four }, 120, 0, 3).wasOk());
    root = readSet (out);
    EXPECT_EQ (valueAt (tc::at (root.get(), "LiveSet/MainTrack"), "DeviceChain/Mixer/TimeSignature/Manual"), "200");
    events = timeSignatureEvents (*root);
    // A meter given for the whole set overrides the clips' own, so nothing changes along the way
    // and the opening event is the only one.
    ASSERT_EQ (events->getNumChildElements(), 1);
    EXPECT_EQ (events->getChildElement (0)->getStringAttribute ("Value"), "200");
    EXPECT_EQ (events->getChildElement (0)->getStringAttribute ("Time"), "-63072000");
}

TEST (LiveSetWriter, TrackFlagsAndTempoText)
{
    SetFolder folder;
    const auto out = folder.set();
    const auto plain = folder.plainClip();
    // Differs from the plain clip in these three fields only. Speaker is the reverse of muted: it
    // says whether the track sounds.
    auto muted = plain;
    muted.muted = true;
    muted.volume = 0.5;
    muted.colour = 9;

    ASSERT_TRUE (tc::writeLiveSet (out, { plain, muted }, 120, -1, 4).wasOk());
    auto root = readSet (out);
    const auto tracks = audioTracks (*root);
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (valueAt (tracks[0], "DeviceChain/Mixer/Speaker/Manual"), "true");
    EXPECT_EQ (valueAt (tracks[0], "DeviceChain/Mixer/Volume/Manual"), "1");
    EXPECT_EQ (valueAt (tracks[1], "DeviceChain/Mixer/Speaker/Manual"), "false");
    EXPECT_EQ (valueAt (tracks[1], "DeviceChain/Mixer/Volume/Manual"), "0.5");
    EXPECT_EQ (valueAt (tracks[1], "Color"), "9");
    EXPECT_EQ (valueAt (tc::at (root.get(), "LiveSet/MainTrack"), "DeviceChain/Mixer/Tempo/Manual"), "120");

    // A PointeeId naming an id outside the track stays as it is.
    auto model = juce::parseXML ("<AudioTrack><A><AutomationTarget Id='5'/></A><Pointee Id='6'/>"
                                 "<E><PointeeId Value='5'/><PointeeId Value='6'/><PointeeId Value='77'/></E></AudioTrack>");
    // Passed by reference and moved past each id handed out: two targets take 1000 and 1001, and
    // 1002 is left for the next track.
    int counter = 1000;
    tc::writers::detail::renumberTrack (*model, counter);
    EXPECT_EQ (counter, 1002);
    // Comparing the whole text also shows that nothing else moved. References follow their
    // targets, 5 to 1000 and 6 to 1001, while 77 belongs to no target in this track and must keep
    // pointing outside it.
    EXPECT_EQ (model->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<AudioTrack><A><AutomationTarget Id=\"1000\"/></A><Pointee Id=\"1001\"/><E><PointeeId Value=\"1000\"/>"
               "<PointeeId Value=\"1001\"/><PointeeId Value=\"77\"/></E></AudioTrack>");
}

TEST (LiveSetWriter, NoClipsKeepsOnlyTheReturnTracks)
{
    SetFolder folder;
    const auto out = folder.set();
    ASSERT_TRUE (tc::writeLiveSet (out, {}, 120, 0, 4).wasOk());
    auto root = readSet (out);
    EXPECT_TRUE (audioTracks (*root).empty());
    // The template's own audio track is only a model for copies and must not stay in the set. The
    // two elements left are the return tracks, and as no ids were handed out the counter keeps the
    // template's value.
    EXPECT_EQ (tc::at (root.get(), "LiveSet/Tracks")->getNumChildElements(), 2);
    EXPECT_EQ (valueAt (root.get(), "LiveSet/NextPointeeId").getIntValue(), templateNextId());
    EXPECT_EQ (valueAt (root.get(), "LiveSet/Transport/LoopStart"), "0");
    EXPECT_EQ (valueAt (root.get(), "LiveSet/Transport/LoopLength"), "32");
}

TEST (LiveSetWriter, RefusesBadClipsBeforeWritingAnything)
{
    SetFolder folder;
    const auto out = folder.set();
    const auto good = folder.plainClip();

    // Each row spoils one thing in a clip that is otherwise good, so the message shows which check
    // caught it. Infinite and NaN values must be refused by name of the rule they break. The
    // markers at -1e9 and 1e9 s still rise strictly, so only the check against the file's length
    // can stop them.
    const struct
    {
        const char* what;
        std::function<void (tc::ClipSpec&)> spoil;
        const char* error;
    } cases[] = {
        { "one marker", [] (tc::ClipSpec& c) { c.markerTimes.resize (1); c.markerBeats.resize (1); }, "A clip has no audio or too few warp markers: Bad" },
        { "unequal", [] (tc::ClipSpec& c) { c.markerBeats.push_back (20); }, "A clip has no audio or too few warp markers: Bad" },
        { "no length", [] (tc::ClipSpec& c) { c.lengthInSamples = 0; }, "A clip has no audio or too few warp markers: Bad" },
        { "no rate", [] (tc::ClipSpec& c) { c.sampleRate = 0; }, "A clip has no audio or too few warp markers: Bad" },
        { "missing file", [&] (tc::ClipSpec& c) { c.file = folder.folder.getChildFile ("gone.wav"); }, "A clip has no audio or too few warp markers: Bad" },
        { "folder", [&] (tc::ClipSpec& c) { c.file = folder.folder; }, "A clip has no audio or too few warp markers: Bad" },
        { "no path", [] (tc::ClipSpec& c) { c.file = juce::File(); }, "A clip has no audio or too few warp markers: Bad" },
        { "equal times", [] (tc::ClipSpec& c) { c.markerTimes = { 1, 1 }; }, "A clip's warp markers do not rise strictly: Bad" },
        { "falling times", [] (tc::ClipSpec& c) { c.markerTimes = { 2, 1 }; }, "A clip's warp markers do not rise strictly: Bad" },
        { "equal beats", [] (tc::ClipSpec& c) { c.markerBeats = { 3, 3 }; }, "A clip's warp markers do not rise strictly: Bad" },
        { "nan time", [] (tc::ClipSpec& c) { c.markerTimes[1] = std::nan (""); }, "A clip's warp markers do not rise strictly: Bad" },
        { "infinite beat", [] (tc::ClipSpec& c) { c.markerBeats[1] = HUGE_VAL; }, "A clip's warp markers do not rise strictly: Bad" },
        { "nan volume", [] (tc::ClipSpec& c) { c.volume = std::nan (""); }, "A clip has a loop length or volume that is not a number: Bad" },
        { "markers long before the file", [] (tc::ClipSpec& c) { c.markerTimes[0] = -1e9; }, "A clip's warp markers lie outside its audio file: Bad" },
        { "markers long after the file", [] (tc::ClipSpec& c) { c.markerTimes[1] = 1e9; }, "A clip's warp markers lie outside its audio file: Bad" },
        { "an odd bar of no beats", [] (tc::ClipSpec& c) { c.oddBars = { { 8.0, 0 } }; }, "A clip has an odd bar that is not a bar: Bad" },
        { "an odd bar of 2^31 - 1 beats", [] (tc::ClipSpec& c) { c.oddBars = { { 8.0, 2147483647 } }; }, "A clip has an odd bar that is not a bar: Bad" },
        { "an odd bar at no beat", [] (tc::ClipSpec& c) { c.oddBars = { { std::nan (""), 5 } }; }, "A clip has an odd bar that is not a bar: Bad" },
    };
    for (const auto& c : cases)
    {
        // A copy for each row. The name is set because the message ends with it, which is how the
        // user finds the clip among several.
        auto bad = good;
        bad.name = "Bad";
        c.spoil (bad);
        // The third of five clips is the bad one.
        const auto result = tc::writeLiveSet (out, { good, good, bad, good, good }, 120, 0, 4);
        EXPECT_EQ (result.getErrorMessage(), c.error) << c.what;
        // Good clips come before the bad one, so a writer that checked each clip only as it
        // reached it could already have made a file.
        EXPECT_FALSE (out.exists()) << c.what;
    }

    // Live's own range; never "inf" or "0" in a set.
    for (const double tempo : { 0.0, -120.0, HUGE_VAL, std::nan (""), 1e308, 1e-300, 1.0, 19.99, 999.01 })
        EXPECT_EQ (tc::writeLiveSet (out, { good }, tempo, 0, 4).getErrorMessage(), "The set tempo must lie between 20 and 999 BPM.")
            << tempo;
    // Covers the clip rows and the tempo loop together, as both use the same folder.
    EXPECT_TRUE (folder.strays().isEmpty());
}

TEST (LiveSetWriter, DamagedTemplatesAreClearErrors)
{
    SetFolder folder;
    const auto out = folder.set();
    const auto good = folder.plainClip();
    const auto xml = templateText();

    /** The template without the first element of a tag (and everything inside it). */
    const auto without = [&] (const char* path) {
        // Parsed anew on each call, so every damaged template lacks just the one element.
        auto root = juce::parseXML (xml);
        auto* e = tc::at (root.get(), path);
        EXPECT_NE (e, nullptr) << path;
        // XmlElement does not know its parent, so the tree is searched for the element that holds
        // e as a child.
        juce::XmlElement* parent = nullptr;
        tc::forEachDescendant (root.get(), [&] (juce::XmlElement& p) {
            if (p.containsChildElement (e))
                parent = &p;
        });
        // If no visited element holds e, its parent is the root.
        if (parent == nullptr)
            parent = root.get();
        parent->removeChildElement (e, true);
        return root->toString();
    };

    // Missing parts are reported by the first step that needs them: with the whole main track gone
    // it is the tempo that is missed, and the time signature messages appear only when the tempo
    // is there.
    const struct
    {
        juce::String xml;
        const char* error;
    } cases[] = {
        { "this is not xml", "The Live Set template is damaged." },
        { without ("LiveSet"), "The Live Set template is damaged." },
        { without ("LiveSet/Tracks"), "The Live Set template has no audio track." },
        { without ("LiveSet/Tracks/AudioTrack"), "The Live Set template has no audio track." },
        { without ("LiveSet/NextPointeeId"), "The Live Set template has no id counter." },
        { without ("LiveSet/MainTrack"), "The Live Set template has no tempo." },
        { without ("LiveSet/MainTrack/DeviceChain/Mixer/Tempo/AutomationTarget"), "The Live Set template has no tempo." },
        { without ((juce::String ("LiveSet/Tracks/AudioTrack/") + clipPath).toRawUTF8()), "The Live Set template's track has no clip." },
        { without ((juce::String ("LiveSet/Tracks/AudioTrack/") + clipPath + "/WarpMarkers").toRawUTF8()), "The Live Set template's clip has no warp markers." },
        { without ("LiveSet/MainTrack/DeviceChain/Mixer/TimeSignature"), "The Live Set template has no time signature." },
        { without ("LiveSet/MainTrack/DeviceChain/Mixer/TimeSignature/Manual"), "The Live Set template has no time signature." },
        { without ("LiveSet/MainTrack/AutomationEnvelopes/Envelopes/AutomationEnvelope"), "The Live Set template has no time signature automation." },
        { without ("LiveSet/MainTrack/AutomationEnvelopes/Envelopes/AutomationEnvelope/Automation/Events/EnumEvent"), "The Live Set template has no time signature automation." },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (writeWithTemplate (out, { good }, c.xml).getErrorMessage(), c.error);
        EXPECT_FALSE (out.exists()) << c.error;
    }
    // The undamaged template goes the same way through text and gzip and works, so the errors
    // above come from the removed elements and not from the detour.
    EXPECT_TRUE (writeWithTemplate (out, { good }, xml).wasOk());
}

TEST (LiveSetWriter, FailedWritesLeaveTheOldSetAndNoTemporary)
{
    SetFolder folder;
    const auto out = folder.set();
    const auto good = folder.plainClip();
    // Plain text instead of a set, so that any write reaching the target, even a partial one,
    // changes what is read back below.
    ASSERT_TRUE (out.replaceWithText ("the old set"));
    const auto cantWrite = "Can't write " + out.getFullPathName();

    // A disk that fills up part-way, and one that is full from the start.
    for (const size_t room : { (size_t) 0, (size_t) 1000, (size_t) 4000 })
    {
        const auto result = tc::writers::detail::writeLiveSet (out, { good }, 120, 0, 4, BinaryData::Live12Template_als,
                                                      (size_t) BinaryData::Live12Template_alsSize, failingAfter (room));
        EXPECT_EQ (result.getErrorMessage(), cantWrite) << room;
        EXPECT_EQ (out.loadFileAsString(), "the old set");
        EXPECT_TRUE (folder.strays().isEmpty()) << folder.strays().joinIntoString (",");
    }

    // A file system that fills up under the real file stream, whose last flush comes back
    // short without an error.
    {
        // The inner block limits the file size for this one write only, so the checks and writes
        // after it run without the limit.
        const tc::test::FileSizeLimit limit (2048);
        EXPECT_EQ (tc::writeLiveSet (out, { good }, 120, 0, 4).getErrorMessage(), cantWrite);
    }
    EXPECT_EQ (out.loadFileAsString(), "the old set");
    EXPECT_TRUE (folder.strays().isEmpty()) << folder.strays().joinIntoString (",");

    // A stream that cannot be opened.
    const auto unopened = tc::writers::detail::writeLiveSet (out, { good }, 120, 0, 4, BinaryData::Live12Template_als,
                                                    (size_t) BinaryData::Live12Template_alsSize,
                                                    [] (const juce::File&) { return nullptr; });
    EXPECT_EQ (unopened.getErrorMessage(), cantWrite);

    // A folder that does not exist.
    const auto nowhere = folder.folder.getChildFile ("missing").getChildFile ("set.als");
    EXPECT_EQ (tc::writeLiveSet (nowhere, { good }, 120, 0, 4).getErrorMessage(), "Can't write " + nowhere.getFullPathName());

    // A target the temporary cannot replace: a folder with something in it.
    const auto blocked = folder.folder.getChildFile ("old");
    // create() also makes the parent folder, so this one line gives a folder that is not empty.
    ASSERT_TRUE (blocked.getChildFile ("keep").create().wasOk());
    EXPECT_EQ (tc::writeLiveSet (blocked, { good }, 120, 0, 4).getErrorMessage(), "Can't write " + blocked.getFullPathName());
    EXPECT_TRUE (blocked.getChildFile ("keep").existsAsFile());
    EXPECT_TRUE (folder.strays().isEmpty()) << folder.strays().joinIntoString (",");

    // Nor is anything but a regular file replaced: an empty folder, a FIFO.
    const auto empty = folder.folder.getChildFile ("empty.als");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    const auto fifo = folder.folder.getChildFile ("fifo.als");
    // A plain rename would put the new set in place of a FIFO without complaint, so the refusal
    // has to come from a check of the target's type.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& target : { empty, fifo })
        EXPECT_EQ (tc::writeLiveSet (target, { good }, 120, 0, 4).getErrorMessage(), "Can't write " + target.getFullPathName());
    EXPECT_TRUE (empty.isDirectory());
    // A set written over the FIFO would be a regular file with a size above zero.
    EXPECT_EQ (fifo.getSize(), 0);

    // And a working write replaces the old set.
    ASSERT_TRUE (tc::writeLiveSet (out, { good }, 120, 0, 4).wasOk());
    // The failures before this must not have left anything that blocks a normal write to the same
    // target.
    EXPECT_NE (readSet (out), nullptr);
}

TEST (LiveSetWriter, ElementsMatchSetsSavedByLive)
{
    const auto refDir = juce::File (TACTORA_SOURCE_DIR).getParentDirectory().getChildFile ("shared/reference/live12");
    if (! refDir.isDirectory())
    {
        // On CI the comparison must run: a missing folder there is a broken checkout, not a skip.
        if (std::getenv ("CI") != nullptr)
            FAIL() << "no sets saved by Live at " << refDir.getFullPathName();
        GTEST_SKIP() << "no sets saved by Live at " << refDir.getFullPathName();
    }
    // Files that do not parse are passed over, so the assertion below is needed: with no
    // references at all there would be nothing to compare.
    std::vector<std::unique_ptr<juce::XmlElement>> references;
    for (const auto& f : refDir.findChildFiles (juce::File::findFiles, false, "*.als"))
        if (auto xml = readSet (f))
            references.push_back (std::move (xml));
    ASSERT_FALSE (references.empty());

    SetFolder folder;
    const auto out = folder.set();
    ASSERT_TRUE (tc::writeLiveSet (out, { song (folder.audio ("s.wav")), speech (folder.audio ("t.wav")) }, 120, 0, 4).wasOk());
    auto ours = readSet (out);
    ASSERT_NE (ours, nullptr);
    EXPECT_EQ (ours->getStringAttribute ("MajorVersion"), references.front()->getStringAttribute ("MajorVersion"));

    using namespace tc::live;
    // The paths are put together from the schema constants rather than typed out, so a constant
    // that is misspelt leads to an element that no set saved by Live has.
    const juce::String track = juce::String (liveSet) + "/" + tracks + "/" + audioTrack + "/";
    const juce::String clip = track + arrangementClip + "/";
    const juce::String main = juce::String (liveSet) + "/" + mainTrack + "/";
    const juce::String envelope = main + "AutomationEnvelopes/Envelopes/" + automationEnvelope + "/";
    const juce::String transportPath = juce::String (liveSet) + "/" + transport + "/";
    const juce::String loopPath = clip + loop + "/";
    const juce::String fileRefPath = clip + fileRef + "/";
    const juce::String samplePath = clip + sampleRef + "/";

    // The constants are relative to the element they belong to, so each is joined to its track,
    // clip, loop or other prefix. Dropping the last character of the clip prefix removes its slash
    // and leaves the path of the clip itself. A new schema constant is compared only once it is
    // listed here.
    const juce::StringArray paths {
        juce::String (liveSet) + "/" + nextPointeeId, track + trackEffectiveName, track + trackUserName, track + trackFirstClipName,
        track + color, track + speakerManual, track + volumeManual, clip.dropLastCharacters (1),
        main + tempo + "/" + manual, main + tempo + "/" + automationTarget,
        main + timeSignature + "/" + manual, main + timeSignature + "/" + automationTarget,
        envelope + envelopeTargetPointee, envelope + automationEvents,
        transportPath + loopOn, transportPath + loopStart, transportPath + loopLength, transportPath + currentTime,
        clip + currentStart, clip + currentEnd, loopPath + loopStart, loopPath + loopEnd, loopPath + startRelative,
        loopPath + loopOn, loopPath + outMarker, loopPath + hiddenLoopStart, loopPath + hiddenLoopEnd, clip + name,
        clip + color, clip + clipNumerator, clip + clipDenominator, clip + leftTime, clip + rightTime, clip + anchorTime,
        clip + otherTime, clip + isWarped, clip + warpMode, clip + sampleVolume, clip + markersGenerated,
        clip + isSongTempoLeader, clip + warpMarkers, clip + warpMarkers + "/" + warpMarker,
        fileRefPath + relativePathType, fileRefPath + relativePath, fileRefPath + path, fileRefPath + type,
        fileRefPath + originalFileSize, fileRefPath + originalCrc, samplePath + lastModDate, samplePath + defaultDuration,
        samplePath + defaultSampleRate, samplePath + samplesToAutoWarp,
    };

    // Joins the names in document order, so a missing, extra or misplaced attribute makes the
    // texts differ. Values are left out because the sets hold different music.
    const auto attributes = [] (juce::XmlElement* e) {
        juce::StringArray names;
        for (int i = 0; i < e->getNumAttributes(); ++i)
            names.add (e->getAttributeName (i));
        return names.joinIntoString (" ");
    };
    for (const auto& p : paths)
    {
        auto* mine = tc::at (ours.get(), p);
        // Our set must have every listed element, while a reference may lack some.
        ASSERT_NE (mine, nullptr) << p;
        int found = 0;
        for (auto& reference : references)
            if (auto* theirs = tc::at (reference.get(), p))
            {
                ++found;
                // Tags must be spelled as Live spells them, not only match ignoring case.
                EXPECT_EQ (mine->getTagName(), theirs->getTagName()) << p;
                EXPECT_EQ (attributes (mine), attributes (theirs)) << p;
            }
        // One reference with the element is enough, but with none the comparison above would not
        // have run at all and the path would pass untested.
        EXPECT_GT (found, 0) << p << " is in no set saved by Live";
    }
}
