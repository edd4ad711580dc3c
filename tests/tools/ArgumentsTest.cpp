/*
 * Starts the harness program as a child process with awkward arguments and checks its exit code,
 * its text and what is left on disk. Inputs builds a fresh temporary folder for a test, holding a
 * track, a matching analysis and two paths that aren't regular files; harness() runs one command
 * and returns its code and output. The tests then compare these with expected values: 0 for
 * success, 1 for a refused input or output, 2 for a command line that can't be used.
 */
#include "AnalysisJson.h"

#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct Run
{
    // Stays -1 if the program can't be started or is killed at the timeout, a value no test here
    // expects.
    int code = -1;
    juce::String output;
};

Run harness (const juce::StringArray& args, int timeoutMs = 60000)
{
    juce::ChildProcess process;
    juce::StringArray command { TACTORA_HARNESS };
    command.addArray (args);
    Run run;
    // Both streams go into one string, so a test finds a message whichever stream it was written
    // to.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Read before waiting: a child that fills the pipe would otherwise block on its write and not
    // exit.
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (timeoutMs))
        run.code = (int) process.getExitCode();
    else
        process.kill();
    return run;
}

// A song with a steady grid, its analysis as JSON, and a FIFO and a folder to misuse.
struct Inputs
{
    // Must stay the first member: the paths below are initialised from it, in order of
    // declaration.
    tc::test::TempFolder temp;
    juce::File song = temp.file ("Song.wav"), json = temp.file ("song.json"), fifo = temp.file ("fifo.wav"),
               folder = temp.file ("folder.als");

    // The length sets both the audio and the analysis, so the two agree: 6 s gives 264600 samples
    // and 12 beats.
    explicit Inputs (double seconds = 6.0)
    {
        juce::AudioBuffer<float> audio (2, (int) (seconds * 44100));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, (float) std::sin (i * 0.02) * 0.3f);
        EXPECT_TRUE (tc::test::writeAudio (song, audio, 44100));
        json.replaceWithText (tc::harness::analysisToJson (analysisOf (song, seconds)));
        mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
        folder.createDirectory();
    }

    // Static and without file access, so a test can also describe a FIFO or a file that doesn't
    // exist.
    static tc::Analysis analysisOf (const juce::File& file, double seconds)
    {
        tc::Analysis a;
        a.file = file;
        a.sampleRate = 44100.0;
        a.lengthInSamples = (juce::int64) (seconds * 44100);
        a.numChannels = 2;
        // Beats at 0, 0.5, 1.0 and so on, below the end of the track; 60 / 0.5 is the tempo of 120
        // set after the loop.
        for (double t = 0.0; t < seconds; t += 0.5)
            a.grid.beats.push_back (t);
        a.grid.tempo = 120.0;
        return a;
    }

    juce::String path (const juce::File& f) const { return f.getFullPathName(); }
};
} // namespace

TEST (Arguments, HelpExitsZeroForEveryCommand)
{
    for (const char* command : { "analyse", "frames", "liveset", "export", "wavcopy", "snap" })
    {
        const auto run = harness ({ command, "--help" });
        EXPECT_EQ (run.code, 0) << command;
        EXPECT_TRUE (run.output.startsWith (juce::String ("usage: tactora-harness ") + command)) << run.output;
    }
    EXPECT_EQ (harness ({ "--help" }).code, 0);
    EXPECT_EQ (harness ({}).code, 2);
    EXPECT_EQ (harness ({ "nonsense" }).code, 2);
}

// Swapped arguments, devices, FIFOs and folders: a clear refusal, nothing replaced, no hang.
TEST (Arguments, OutputsAndInputsThatArentFilesToUse)
{
    Inputs in;
    // The JSON is a regular, well-formed file and only the track it names is a FIFO, so the export
    // gets past its input and has to refuse the track.
    auto fifoAnalysis = Inputs::analysisOf (in.fifo, 6.0);
    const auto fifoJson = in.temp.file ("fifo.json");
    fifoJson.replaceWithText (tc::harness::analysisToJson (fifoAnalysis));
    const auto before = in.json.loadFileAsString();

    struct Case
    {
        const char* what;
        juce::StringArray args;
        int code;
        const char* says;
    };
    // In the last case 0xE9 opens a three-byte UTF-8 sequence, but a space follows instead of a
    // continuation byte, so the name is not valid text. That is an error in the command line,
    // hence 2 and not 1.
    const Case cases[] = {
        { "liveset over its input", { "liveset", in.path (in.json), in.path (in.json) }, 1, "the set would replace its input" },
        { "liveset over its track", { "liveset", in.path (in.song), in.path (in.json) }, 1, "the set would replace its track" },
        { "liveset into a folder", { "liveset", in.path (in.folder), in.path (in.json) }, 1, "Can't write " },
        { "liveset into a FIFO", { "liveset", in.path (in.fifo), in.path (in.json) }, 1, "Can't write " },
        { "liveset from a FIFO", { "liveset", in.path (in.temp.file ("x.als")), in.path (in.fifo) }, 1, "is not a regular file" },
        { "export over its input", { "export", in.path (in.json), "--bpm", "120", "--out", in.path (in.json) }, 1, "the export would replace its input" },
        { "export over its track", { "export", in.path (in.json), "--bpm", "120", "--out", in.path (in.song) }, 1, "the export would replace its track" },
        { "export into a FIFO", { "export", in.path (in.json), "--bpm", "120", "--out", in.path (in.fifo) }, 1, "Can't write " },
        { "export of a FIFO", { "export", in.path (fifoJson), "--bpm", "120", "--out", in.path (in.temp.file ("x.wav")) }, 1, "Can't read fifo.wav" },
        { "frames of a FIFO", { "frames", in.path (in.fifo) }, 1, "cannot read" },
        { "a name that isn't UTF-8", { "frames", juce::String (juce::CharPointer_UTF8 ("caf\xe9 name.wav")) }, 2, "is not UTF-8 text" },
    };
    for (const auto& c : cases)
    {
        const auto run = harness (c.args, 20000);
        EXPECT_EQ (run.code, c.code) << c.what << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << c.what << ": " << run.output;
    }
    // The cases share one set of inputs, so these checks after the loop cover every run: the
    // analysis is unchanged, the folder is still a folder, and no output was made for a refused
    // input.
    EXPECT_EQ (in.json.loadFileAsString(), before);
    EXPECT_TRUE (in.folder.isDirectory());
    EXPECT_EQ (in.fifo.getSize(), 0);
    EXPECT_FALSE (in.temp.file ("x.als").exists());
    EXPECT_FALSE (in.temp.file ("x.wav").exists());
}

// Documents no analyser writes reach every command that reads analyses as a clear error,
// never a crash, a success or an empty error.
TEST (Arguments, AnalysesNoAnalyserWritesAreRefused)
{
    Inputs in;
    auto good = Inputs::analysisOf (in.song, 6.0);
    auto missing = good;
    missing.file = in.temp.file ("Gone.wav");
    struct Doc
    {
        const char* name;
        juce::String text;
        const char* says;
    };
    // The brackets in deep.json balance, so only the depth is at issue. The two replace() calls
    // rely on the exact text analysisToJson writes; if that changed, the document would stay
    // valid, the commands would accept it and the expected code 1 would fail the test. 1e300 is a
    // valid JSON number, but too large for an integer.
    const Doc docs[] = {
        { "deep.json", juce::String::repeatedString ("[", 75000) + juce::String::repeatedString ("]", 75000), "not JSON" },
        { "empty.json", "[]", "it holds no analysis" },
        { "strings.json", juce::String (tc::harness::analysisToJson (good)).replace ("\"beats\":[0,", "\"beats\":[\"0\","),
          "beats[0] is not a number" },
        { "one.json", juce::String (tc::harness::analysisToJson (good)).replace ("\"one\":0", "\"one\":1e300"),
          "one is not a whole number in range" },
        { "missing.json", tc::harness::analysisToJson (missing), "Gone" },
    };
    for (const auto& d : docs)
    {
        const auto json = in.temp.file (d.name);
        ASSERT_TRUE (json.replaceWithText (d.text));
        const juce::StringArray commands[] = {
            { "liveset", in.path (in.temp.file ("x.als")), in.path (json) },
            { "export", in.path (json), "--bpm", "120", "--out", in.path (in.temp.file ("x.wav")) },
            { "wavcopy", in.path (json), "--folder", in.path (in.temp.file ("copies")) },
        };
        for (const auto& command : commands)
        {
            const auto run = harness (command, 20000);
            EXPECT_EQ (run.code, 1) << d.name << " " << command[0] << ": " << run.output;
            EXPECT_TRUE (run.output.contains (d.says)) << d.name << " " << command[0] << ": " << run.output;
        }
    }
    EXPECT_FALSE (in.temp.file ("x.als").exists());
    EXPECT_FALSE (in.temp.file ("x.wav").exists());
}

// An export killed part-way leaves its temporaries; the next export to the same target
// removes them.
TEST (Arguments, AKilledExportsTemporariesGoWithTheNextExport)
{
    // Longer audio than the default gives the export more work, and so more time to be caught in
    // the middle.
    Inputs in (30.0);
    const auto out = in.temp.file ("Out.wav");
    // Counts afresh at each call the files beside the target that carry its name after a dot.
    const auto temporaries = [&] { return in.temp.folder.findChildFiles (juce::File::findFiles, false, ".Out~*").size(); };

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { TACTORA_HARNESS, "export", in.path (in.json), "--bpm", "100", "--out",
                                                    in.path (out) },
                                0));
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    // Ends at the first temporary, when the export exits, or after 30 s.
    while (temporaries() == 0 && process.isRunning() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
    ASSERT_TRUE (process.kill());
    process.waitForProcessToFinish (5000);
    // Without a leftover here, the last check would pass without showing any removal.
    ASSERT_GT (temporaries(), 0) << "the export finished before it could be killed";
    EXPECT_FALSE (out.exists());

    // The same target as before, since the temporaries are matched by its name.
    const auto run = harness ({ "export", in.path (in.json), "--bpm", "100", "--out", in.path (out) });
    EXPECT_EQ (run.code, 0) << run.output;
    EXPECT_TRUE (out.existsAsFile());
    EXPECT_EQ (temporaries(), 0);
}
