/*
 * Starts the harness executable as a child process and judges its export and wavcopy commands by
 * exit code and by the files they leave behind. The test writes a two-second sine as an Ogg file
 * and a hand-written JSON that points to it, then passes that JSON to each run.
 */
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
int runHarness (const juce::StringArray& args, juce::String& output)
{
    juce::ChildProcess p;
    juce::StringArray command { TACTORA_HARNESS };
    command.addArray (args);
    if (! p.start (command))
        return -1;
    // Reading comes before waiting because it drains the pipe until the child ends; a child that
    // filled the pipe while nobody read it would never exit.
    output = p.readAllProcessOutput();
    p.waitForProcessToFinish (60000);
    return (int) p.getExitCode();
}

TEST (ExportCommands, ExportAndWavCopyFromHandWrittenJson)
{
    tc::test::TempFolder temp;
    juce::AudioBuffer<float> audio (1, 44100 * 2);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, (float) std::sin (i * 0.03) * 0.3f);
    const auto source = temp.folder.getChildFile ("Song.ogg");
    ASSERT_TRUE (tc::test::writeAudio (source, audio, 44100));

    const auto json = temp.folder.getChildFile ("a.json");
    // JSON::toString adds the quotes and escapes the path, so it must not be quoted again here.
    json.replaceWithText ("{\"file\":" + juce::JSON::toString (source.getFullPathName())
                          + ",\"sampleRate\":44100,\"needsWav\":true,\"beats\":[0,0.5,1,1.5,2],\"tempo\":120,\"one\":0,\"beatsPerBar\":4}");

    juce::String output;
    const auto out = temp.folder.getChildFile ("x.aif");
    ASSERT_EQ (runHarness ({ "export", json.getFullPathName(), "--bpm", "100", "--out", out.getFullPathName(), "--aiff" }, output), 0) << output;
    EXPECT_TRUE (out.existsAsFile());

    ASSERT_EQ (runHarness ({ "wavcopy", json.getFullPathName(), "--folder", temp.folder.getChildFile ("c").getFullPathName() }, output), 0) << output;
    EXPECT_TRUE (temp.folder.getChildFile ("c/Song.wav").existsAsFile());

    // The exit codes tell two failures apart: a tempo that parses but is out of range gives 1, one
    // that is not a number gives 2.
    EXPECT_EQ (runHarness ({ "export", json.getFullPathName(), "--bpm", "1000", "--out", out.getFullPathName() }, output), 1);
    EXPECT_EQ (runHarness ({ "export", json.getFullPathName(), "--bpm", "x" }, output), 2);
}
} // namespace
