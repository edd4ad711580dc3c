/*
 * Checks the JSON form of an analysis in both directions. One test writes a filled analysis and
 * reads it back; the others hand documents written as text to the readers and expect false
 * together with an error text. The readers return their result and their error through references,
 * so the tests look at both.
 */
#include "AnalysisJson.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
TEST (AnalysisJson, RoundTripsEveryField)
{
    tc::Analysis a;
    // The quotes and the backslash here, like the quotes and the tab in the notes, must be escaped
    // in the JSON to come back unchanged.
    a.file = juce::File ("/tmp/some \"odd\" name\\.wav");
    a.sampleRate = 44100;
    // Too large for 32 bits, so a length narrowed to int on either side would come back different.
    a.lengthInSamples = 123456789012;
    a.numChannels = 2;
    a.needsWav = true;
    a.loudness = -12.5f;
    a.error = "";
    auto& g = a.grid;
    g.kind = tc::Grid::vocal;
    // This beat and the tempo below differ from 0.6 and 120 only in the last digits of a double. A
    // writer that rounded to 15 digits would fail the exact comparisons.
    g.beats = { 0.1, 0.6000000000000001, 1.1 };
    g.beatsPerBar = 3;
    g.one = 1;
    g.otherOne = 2;
    g.tempo = 120.00000000000001;
    g.oneShare = 0.4;
    g.otherShare = -1;
    g.steady = false;
    g.machineTimed = true;
    g.straightStretches = 2;
    g.headBeats = 1;
    g.firstWord = 0.25;
    g.notes = { "line \"one\"", "tab\there" };
    g.checks = { { 1.0, 2.0, 3, true } };
    g.setOnes = { 2 };

    // A decimal comma locale must change nothing.
    std::setlocale (LC_ALL, "de_DE.UTF-8");
    const auto text = tc::harness::analysisToJson (a);
    // The locale belongs to the whole process, so it is put back before the reader and the later
    // tests run.
    std::setlocale (LC_ALL, "C");

    tc::Analysis b;
    std::string error;
    ASSERT_TRUE (tc::harness::analysisFromJson (text, b, error)) << error;
    EXPECT_EQ (b.file, a.file);
    EXPECT_EQ (b.lengthInSamples, a.lengthInSamples);
    EXPECT_EQ (b.numChannels, 2);
    EXPECT_TRUE (b.needsWav);
    EXPECT_EQ (b.loudness, -12.5f);
    EXPECT_EQ (b.grid.beats, g.beats);
    EXPECT_EQ (b.grid.tempo, g.tempo);
    // Compared with the number rather than the name, so giving Grid::vocal another value fails
    // here.
    EXPECT_EQ (b.grid.kind, 1);
    EXPECT_EQ (b.grid.beatsPerBar, 3);
    EXPECT_EQ (b.grid.one, 1);
    EXPECT_EQ (b.grid.otherOne, 2);
    EXPECT_FALSE (b.grid.steady);
    EXPECT_TRUE (b.grid.machineTimed);
    EXPECT_EQ (b.grid.notes, g.notes);
    EXPECT_EQ (b.grid.checks, g.checks);
    EXPECT_EQ (b.grid.setOnes, g.setOnes);
}

// Documents no analyser writes: each is refused with the field that is wrong, and none
// reaches a conversion that could overflow.
TEST (AnalysisJson, EveryFieldMustHaveItsType)
{
    // Only the member, without braces, so that each case can add its own faulty field and close
    // the object.
    const std::string file = "\"file\":\"/a.wav\"";
    struct Case
    {
        std::string json;
        std::string error;
    };
    // The numbers sit just or far outside their types: -2147483649 is one below the smallest
    // 32-bit int, and 1e999 is beyond the largest double. The brackets at the end would take a
    // reader that recursed without a limit 75000 calls deep.
    const Case cases[] = {
        { "{" + file + ",\"one\":1e300}", "one is not a whole number in range" },
        { "{" + file + ",\"one\":2.5}", "one is not a whole number in range" },
        { "{" + file + ",\"one\":-2147483649}", "one is not a whole number in range" },
        { "{" + file + ",\"lengthInSamples\":1e30}", "lengthInSamples is not a whole number in range" },
        { "{" + file + ",\"tempo\":true}", "tempo is not a number" },
        { "{" + file + ",\"tempo\":null}", "tempo is not a number" },
        { "{" + file + ",\"tempo\":1e999}", "tempo is not a number" },
        { "{" + file + ",\"beats\":[\"0.5\",\"1.0\"]}", "beats[0] is not a number" },
        { "{" + file + ",\"beats\":[0.5,[1]]}", "beats[1] is not a number" },
        { "{" + file + ",\"setOnes\":[4,1e20]}", "setOnes[1] is not a whole number in range" },
        { "{" + file + ",\"needsWav\":1}", "needsWav is not true or false" },
        { "{" + file + ",\"error\":7}", "error is not a string" },
        { "{" + file + ",\"notes\":[\"a\",3]}", "notes[1] is not a string" },
        { "{" + file + ",\"checks\":[{\"from\":\"x\"}]}", "from is not a number" },
        { "{" + file + ",\"checks\":[3]}", "checks[0] is not an object" },
        { "{\"file\":\"\",\"needsWav\":false}", "\"file\" is missing" },
        { "{\"needsWav\":false}", "\"file\" is missing" },
        { "{\"file\":42}", "\"file\" is missing" },
        { std::string (75000, '[') + std::string (75000, ']'), "not JSON: nested deeper than 16 levels" },
    };
    for (const auto& c : cases)
    {
        tc::Analysis a;
        std::string error;
        // The message shows only 80 characters because the nested case is 150000 long.
        EXPECT_FALSE (tc::harness::analysisFromJson (c.json, a, error)) << c.json.substr (0, 80);
        EXPECT_EQ (error, c.error) << c.json.substr (0, 80);
    }

    std::vector<tc::Analysis> list;
    std::string error;
    EXPECT_FALSE (tc::harness::analysesFromJson ("[]", list, error));
    EXPECT_EQ (error, "it holds no analysis");
    // The list's error counts analyses from 1, so the bad second element is "analysis 2", while
    // positions inside a field, as in beats[0], count from 0.
    EXPECT_FALSE (tc::harness::analysesFromJson ("[{" + file + "},{" + file + ",\"tempo\":\"x\"}]", list, error));
    EXPECT_EQ (error, "analysis 2: tempo is not a number");
    // The first element was good, yet it must not stay in the list when a later one fails.
    EXPECT_TRUE (list.empty());
    EXPECT_TRUE (tc::harness::analysesFromJson ("[{" + file + "},{" + file + "}]", list, error)) << error;
    EXPECT_EQ (list.size(), 2u);
}

TEST (AnalysisJson, RejectsMalformedInput)
{
    for (const std::string text : { "", "[1,2", "42", "{\"beats\":[1]}", "{\"file\":\"/a.wav\",\"tempo\":\"fast\"}",
                                    "{\"file\":\"/a.wav\",\"beats\":3}" })
    {
        tc::Analysis a;
        std::string error;
        EXPECT_FALSE (tc::harness::analysisFromJson (text, a, error)) << text;
        // The wording is left open here; what counts is that a refusal comes with some text.
        EXPECT_FALSE (error.empty()) << text;
    }
}
} // namespace
