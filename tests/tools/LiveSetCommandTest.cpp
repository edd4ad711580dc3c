/*
 * Runs the harness's liveset command on analyses serialised to JSON and inspects the Live set it
 * writes. One full track and one speech go through analysisToJson into a single array; the
 * resulting file is unzipped, parsed as XML and its warp markers are counted. Bad arguments must
 * then end in a non-zero exit code.
 */
#include "AnalysisJson.h"
#include "support/Harness.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
tc::test::HarnessRun harness (const juce::StringArray& args)
{
    return tc::test::runHarness ("liveset", args, 30000);
}

// The 44 beats run from 0 to 21.5 s while 20000 samples at 1000 Hz last 20 s, so the last beats
// lie past the end of the audio.
tc::Analysis analysisOf (const juce::File& audio, int kind)
{
    tc::Analysis a;
    a.file = audio;
    a.sampleRate = 1000.0;
    a.lengthInSamples = 20000;
    for (int i = 0; i < 44; ++i)
        a.grid.beats.push_back (0.5 * i);
    a.grid.tempo = 120.0;
    a.grid.kind = kind;
    a.grid.firstWord = 1.0;
    return a;
}
} // namespace

TEST (LiveSetCommand, WritesASetFromAnalysisJson)
{
    const tc::test::TempFolder temp;
    const auto& dir = temp.folder;
    const auto song = dir.getChildFile ("song.wav"), talk = dir.getChildFile ("talk.wav");
    // One byte is enough: the command has to succeed on the JSON alone, without audio that could
    // be decoded.
    song.replaceWithText ("x");
    talk.replaceWithText ("x");
    const auto json = dir.getChildFile ("a.json");
    json.replaceWithText ("[" + juce::String (tc::harness::analysisToJson (analysisOf (song, tc::Grid::fullTrack))) + ","
                          + juce::String (tc::harness::analysisToJson (analysisOf (talk, tc::Grid::speech))) + "]");
    const auto out = dir.getChildFile ("out.als");

    const auto ok = harness ({ out.getFullPathName(), "--gap", "4", "--spacing", "8bars", json.getFullPathName() });
    EXPECT_EQ (ok.code, 0) << ok.out;
    EXPECT_TRUE (ok.out.contains ("\"tracks\":2")) << ok.out;
    juce::MemoryBlock block;
    ASSERT_TRUE (out.loadFileAsData (block));
    // The decompressor owns the memory stream, but that stream reads the block without copying it,
    // so the block must outlive both.
    juce::GZIPDecompressorInputStream in (new juce::MemoryInputStream (block, false), true,
                                          juce::GZIPDecompressorInputStream::gzipFormat);
    auto root = juce::parseXML (in.readEntireStreamAsString());
    ASSERT_NE (root, nullptr);
    int markers = 0;
    // A std::function, because the lambda has to call itself by name to walk down the tree.
    std::function<void (juce::XmlElement&)> count = [&] (juce::XmlElement& e) {
        if (e.hasTagName ("WarpMarker"))
            ++markers;
        for (auto* c : e.getChildIterator())
            count (*c);
    };
    count (*root);
    EXPECT_EQ (markers, 5 + 2);   // indices 0, 32, 39 (last at 20 s), 43, one closing; speech 2

    // An unknown spacing word, a negative gap, no JSON at all and a JSON file that doesn't exist.
    EXPECT_NE (harness ({ out.getFullPathName(), "--spacing", "often", json.getFullPathName() }).code, 0);
    EXPECT_NE (harness ({ out.getFullPathName(), "--gap", "-2", json.getFullPathName() }).code, 0);
    EXPECT_NE (harness ({ out.getFullPathName() }).code, 0);
    EXPECT_NE (harness ({ out.getFullPathName(), dir.getChildFile ("none.json").getFullPathName() }).code, 0);
}
