/*
 * Fills copies of the template's arrangement clip from a ClipSpec and reads the resulting XML
 * back. fill() unpacks and parses the template anew, runs tc::fillClip on the copied clip and
 * hands it to the test, which looks elements up by path with value() or markersOf(), so tests
 * share no state. Most numbers are compared as the text written to the set, so a change of
 * formatting fails here as well as a change of value.
 */
#include "writers/ClipFilling.h"

#include "writers/LiveXml.h"
#include "writers/WriterFixtures.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

using tc::test::clipFromTo;

namespace
{
/** A fresh copy of the compiled-in template's arrangement clip. */
std::unique_ptr<juce::XmlElement> templateClip()
{
    auto root = juce::parseXML (tc::test::gunzip (BinaryData::Live12Template_als, (size_t) BinaryData::Live12Template_alsSize));
    auto* clip = tc::at (root.get(), "LiveSet/Tracks/AudioTrack/DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events/AudioClip");
    // root owns the whole tree and is destroyed on return, so the clip is copied out rather than
    // pointed to.
    return clip != nullptr ? std::make_unique<juce::XmlElement> (*clip) : nullptr;
}

juce::String value (juce::XmlElement& clip, const char* path)
{
    auto* e = tc::at (&clip, path);
    // The stand-out text keeps a missing element apart from one whose Value is empty or absent.
    return e != nullptr ? e->getStringAttribute ("Value") : "<missing>";
}

std::vector<std::pair<double, double>> markersOf (juce::XmlElement& clip)
{
    std::vector<std::pair<double, double>> out;
    int id = 0;
    for (auto* m : tc::at (&clip, "WarpMarkers")->getChildIterator())
    {
        EXPECT_EQ (m->getIntAttribute ("Id"), id++);
        out.emplace_back (m->getStringAttribute ("SecTime").getDoubleValue(), m->getStringAttribute ("BeatTime").getDoubleValue());
    }
    return out;
}

struct Filled
{
    std::unique_ptr<juce::XmlElement> clip;
    juce::XmlElement& operator*() { return *clip; }
};

// Problems are recorded with EXPECT because gtest's ASSERT cannot be used in a function that
// returns a value; the null check then takes over the job of stopping. setEnd matters to looped
// clips, whose test passes its own.
Filled fill (const tc::ClipSpec& spec, double one, double tempo = 120.0, double setEnd = 1000.0,
             const juce::File& folder = juce::File ("/sets"))
{
    Filled f { templateClip() };
    EXPECT_NE (f.clip, nullptr);
    if (f.clip != nullptr)
    {
        EXPECT_TRUE (tc::fillClip (*f.clip, spec, folder, one, tempo, setEnd).wasOk());
    }
    return f;
}
} // namespace

TEST (ClipFilling, StartBeforeTheOneShowsOrHidesTheLeadIn)
{
    // The clip's 1 lies at beat 4 of the set, so a start of -2 gives Time 4 - 2 = 2, and the end
    // of 40 gives 44. With startOnTheOne a start before the 1 is raised to 0, hence Time 4. Loop
    // values count from the clip's own 1 and leave out its place in the set.
    const struct
    {
        double start;
        bool onTheOne;
        const char *time, *loopStart;
    } cases[] = {
        { -2.0, false, "2", "-2" },
        { -2.0, true, "4", "0" },
        { 0.5, true, "4.5", "0.5" },    // audio after the 1 keeps its late start
        { -1.25, false, "2.75", "-1.25" },
    };
    for (const auto& c : cases)
    {
        auto spec = clipFromTo (c.start, 40.0);
        spec.startOnTheOne = c.onTheOne;
        auto f = fill (spec, 4.0);
        EXPECT_EQ ((*f).getStringAttribute ("Time"), c.time) << c.start;
        EXPECT_EQ (value (*f, "CurrentStart"), c.time);
        EXPECT_EQ (value (*f, "CurrentEnd"), "44");
        EXPECT_EQ (value (*f, "Loop/LoopStart"), c.loopStart);
        EXPECT_EQ (value (*f, "Loop/HiddenLoopStart"), c.loopStart);
        EXPECT_EQ (value (*f, "Loop/LoopEnd"), "40");
        EXPECT_EQ (value (*f, "Loop/OutMarker"), "40");
        EXPECT_EQ (value (*f, "Loop/LoopOn"), "false");
        EXPECT_EQ (value (*f, "ScrollerTimePreserver/LeftTime"), tc::num (c.start));   // the view shows the lead-in
        EXPECT_EQ (value (*f, "ScrollerTimePreserver/RightTime"), "40");
        EXPECT_EQ (value (*f, "IsWarped"), "true");
    }

    auto f = fill (clipFromTo (-2.0, 100.0), 4.0);
    EXPECT_EQ (value (*f, "ScrollerTimePreserver/RightTime"), "62");   // at most 64 beats from the view start
}

TEST (ClipFilling, SpeechPlaysAtItsOwnSpeed)
{
    // An unwarped clip mixes units: its place in the set is in beats, its loop and view in
    // seconds. From -4.133 to 16.533 are 20.667 beats, which at 124 BPM last 20.667 * 60 / 124 =
    // 10 s, so the loop runs from 0 to 10.
    auto spec = clipFromTo (-4.1333333333333333, 16.533333333333333);
    spec.warped = false;
    auto f = fill (spec, 8.0, 124.0);
    EXPECT_EQ ((*f).getStringAttribute ("Time"), tc::num (8.0 - 4.1333333333333333));
    EXPECT_EQ (value (*f, "CurrentEnd"), tc::num (8.0 + 16.533333333333333));
    EXPECT_EQ (value (*f, "Loop/LoopStart"), "0");
    for (const char* path : { "Loop/LoopEnd", "Loop/OutMarker", "Loop/HiddenLoopEnd", "ScrollerTimePreserver/RightTime" })
        EXPECT_EQ (value (*f, path), "10") << path;
    EXPECT_EQ (value (*f, "ScrollerTimePreserver/LeftTime"), "0");
    EXPECT_EQ (value (*f, "IsWarped"), "false");

    auto* markers = tc::at (f.clip.get(), "WarpMarkers");
    // ASSERT, because the lines below index the second marker. It lies 1/32 beat after the first
    // at the set's tempo.
    ASSERT_EQ (markers->getNumChildElements(), 2);
    EXPECT_EQ (markers->getChildElement (1)->getStringAttribute ("SecTime"), "0.015120967741935484");   // 1.875 / 124
    EXPECT_EQ (markers->getChildElement (1)->getStringAttribute ("BeatTime"), "0.03125");
    EXPECT_EQ (markers->getChildElement (0)->getStringAttribute ("SecTime"), "0");
}

TEST (ClipFilling, WarpMarkersEndWithAThirtySecondAfterTheLast)
{
    tc::ClipSpec spec = clipFromTo (0, 0);
    spec.markerTimes = { -0.25, 0.0, 0.5 };
    spec.markerBeats = { -0.5, 0.0, 1.0 };
    auto f = fill (spec, 0.0);
    const auto markers = markersOf (*f);
    // The closing marker continues the last interval: 1 beat in 0.5 s, so 0.03125 beat more takes
    // 0.015625 s. Doubles hold all these values exactly, which is why plain equality works.
    const std::vector<std::pair<double, double>> expected { { -0.25, -0.5 }, { 0, 0 }, { 0.5, 1 }, { 0.515625, 1.03125 } };
    EXPECT_EQ (markers, expected);
    // Attributes in Live's order.
    auto* first = tc::at (f.clip.get(), "WarpMarkers/WarpMarker");
    EXPECT_EQ (first->getAttributeName (0), "Id");
    EXPECT_EQ (first->getAttributeName (1), "SecTime");
    EXPECT_EQ (first->getAttributeName (2), "BeatTime");
}

TEST (ClipFilling, LoopedClipRunsToTheSetEnd)
{
    auto spec = clipFromTo (0, 16);
    spec.loopLength = 8.0;
    auto f = fill (spec, 4.0, 120.0, 100.0);
    EXPECT_EQ ((*f).getStringAttribute ("Time"), "4");
    EXPECT_EQ (value (*f, "CurrentEnd"), "100");
    EXPECT_EQ (value (*f, "Loop/LoopOn"), "true");
    EXPECT_EQ (value (*f, "Loop/LoopEnd"), "8");
    EXPECT_EQ (value (*f, "ScrollerTimePreserver/RightTime"), "8");

    // With its 1 at 200, past the set's end of 100, the clip still gets one pass of its loop: 200
    // + 8 = 208.
    auto late = fill (spec, 200.0, 120.0, 100.0);
    EXPECT_EQ (value (*late, "CurrentEnd"), "208");
}

TEST (ClipFilling, IdentityMeterAndSampleFacts)
{
    auto spec = clipFromTo (0, 16);
    spec.name = "Song\x01 One";
    spec.colour = 7;
    spec.zovoMode = 6;
    spec.beatsPerBar = 3;
    spec.lengthInSamples = 441004;
    // Half a hertz rounds up. Rounding half to even would give 44100 for the second row.
    const struct
    {
        double rate;
        const char* text;
    } rates[] = { { 44100.4, "44100" }, { 44100.5, "44101" }, { 48000.0, "48000" } };
    for (const auto& r : rates)
    {
        spec.sampleRate = r.rate;
        auto f = fill (spec, 0.0);
        EXPECT_EQ (value (*f, "SampleRef/DefaultSampleRate"), r.text);
        EXPECT_EQ (value (*f, "SampleRef/DefaultDuration"), "441004");
        EXPECT_EQ (value (*f, "SampleRef/SamplesToAutoWarp"), "0");
        EXPECT_EQ (value (*f, "Name"), "Song One");
        EXPECT_EQ (value (*f, "Color"), "7");
        EXPECT_EQ (value (*f, "WarpMode"), "6");
        EXPECT_EQ (value (*f, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator"), "3");
        EXPECT_EQ (value (*f, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Denominator"), "4");
        EXPECT_EQ (value (*f, "MarkersGenerated"), "false");
    }
}

TEST (ClipFilling, FileReferenceRelativeToTheSet)
{
    juce::TemporaryFile folder;
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory().wasOk());
    // On Linux a backslash is part of a file name, not a separator.
    const auto audio = dir.getChildFile ("sub").getChildFile ("a\\b.wav");
    ASSERT_TRUE (audio.getParentDirectory().createDirectory().wasOk());
    juce::MemoryBlock bytes (1234567, true);
    ASSERT_TRUE (audio.replaceWithData (bytes.getData(), bytes.getSize()));

    auto spec = clipFromTo (0, 16);
    spec.file = audio;
    auto f = fill (spec, 0.0, 120.0, 100.0, dir);
    EXPECT_EQ (value (*f, "SampleRef/FileRef/RelativePath"), "sub/a\\b.wav");
    EXPECT_EQ (value (*f, "SampleRef/FileRef/Path"), audio.getFullPathName());
    EXPECT_EQ (value (*f, "SampleRef/FileRef/RelativePathType"), "1");
    EXPECT_EQ (value (*f, "SampleRef/FileRef/Type"), "2");
    EXPECT_EQ (value (*f, "SampleRef/FileRef/OriginalFileSize"), "1234567");
    EXPECT_EQ (value (*f, "SampleRef/LastModDate"), juce::String (audio.getLastModificationTime().toMilliseconds() / 1000));

    // fill() expects success here too, so at this level a file that is not there is no error and
    // only zeroes its size and date. writeLiveSet refuses such a clip.
    spec.file = dir.getChildFile ("gone.wav");
    auto gone = fill (spec, 0.0, 120.0, 100.0, dir);
    EXPECT_EQ (value (*gone, "SampleRef/FileRef/OriginalFileSize"), "0");
    EXPECT_EQ (value (*gone, "SampleRef/LastModDate"), "0");
    dir.deleteRecursively();
}

TEST (ClipFilling, ClipWithoutWarpMarkersIsAnError)
{
    // fillClip is called directly, since fill() would report the expected error as a failure.
    auto clip = templateClip();
    ASSERT_NE (clip, nullptr);
    clip->deleteAllChildElementsWithTagName ("WarpMarkers");
    const auto result = tc::fillClip (*clip, clipFromTo (0, 16), juce::File ("/sets"), 0, 120, 100);
    EXPECT_EQ (result.getErrorMessage(), "The Live Set template's clip has no warp markers.");
}
