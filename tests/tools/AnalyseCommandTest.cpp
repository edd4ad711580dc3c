#include "analysis/AudioFormats.h"
#include "support/AudioFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

namespace syn = tc::synthetic;

namespace
{
struct Run
{
    int code = -1;
    juce::String out;
    juce::var json;
};

Run run (juce::StringArray command)
{
    juce::ChildProcess process;
    Run r;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return r;
    r.out = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    r.code = (int) process.getExitCode();
    r.json = juce::JSON::parse (r.out);
    return r;
}

Run analyse (const juce::StringArray& files, const juce::StringArray& before = {})
{
    juce::StringArray command (before);
    command.addArray ({ TACTORA_HARNESS, "analyse" });
    command.addArray (files);
    return run (command);
}

struct Folder
{
    juce::TemporaryFile dir { "analysecmd" };
    Folder() { dir.getFile().createDirectory(); }
    ~Folder() { dir.getFile().deleteRecursively(); }
    juce::File operator[] (const juce::String& name) const { return dir.getFile().getChildFile (name); }
};

juce::String headline (const juce::var& analysis) { return analysis["notes"][0].toString(); }

// The same music in every registered format that JUCE can write here.
juce::StringArray inEveryFormat (const Folder& folder, const juce::String& stem, const std::vector<float>& mono,
                                 double rate)
{
    juce::StringArray written;
    for (int i = 0; i < tc::formats().getNumKnownFormats(); ++i)
    {
        auto* format = tc::formats().getKnownFormat (i);
        const auto extensions = format->getFileExtensions();
        if (extensions.isEmpty())
            continue;
        const auto file = folder[stem + extensions[0]];
        if (syn::writeAudio (file, *format, { mono }, rate))
            written.add (file.getFullPathName());
        else
            file.deleteFile();
    }
    return written;
}
} // namespace

TEST (AnalyseCommand, GrooveWithLowEndIsAFullTrackInEveryFormat)
{
    Folder folder;
    const double rate = 22050.0;
    const auto files = inEveryFormat (folder, "groove", syn::groove (128, 10.0, rate, true), rate);
    for (const char* ext : { ".wav", ".aiff", ".flac", ".ogg" })
        EXPECT_TRUE (folder[juce::String ("groove") + ext].existsAsFile()) << ext;

    const auto r = analyse (files);
    EXPECT_EQ (r.code, 0) << r.out;
    ASSERT_TRUE (r.json.isArray()) << r.out;
    ASSERT_EQ (r.json.size(), files.size());
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& a = r.json[i];
        EXPECT_EQ (a["file"].toString(), files[i]);
        EXPECT_EQ (a["error"].toString(), "") << files[i];
        EXPECT_EQ ((int) a["kind"], 0) << files[i];
        EXPECT_NEAR ((double) a["tempo"], 128.0, 1.5) << files[i];
        EXPECT_EQ ((int) a["beatsPerBar"], 4) << files[i];
        EXPECT_TRUE (headline (a).startsWith ("a full track (")) << headline (a);
        EXPECT_GT ((double) a["loudness"], -40.0) << files[i];
    }
}

TEST (AnalyseCommand, WithoutLowEndTheGrooveTakesTheVocalPath)
{
    Folder folder;
    const double rate = 22050.0;
    const auto files = inEveryFormat (folder, "thin", syn::groove (128, 10.0, rate, false), rate);
    ASSERT_GE (files.size(), 4);
    const auto r = analyse (files);
    ASSERT_TRUE (r.json.isArray()) << r.out;
    for (int i = 0; i < files.size(); ++i)
        EXPECT_TRUE (headline (r.json[i]).startsWith ("no low end")) << headline (r.json[i]);
}

TEST (AnalyseCommand, SpeechTakesTheVocalPath)
{
    Folder folder;
    const auto wav = folder["speech.wav"];
    const auto made = run ({ "espeak-ng", "-v", "en+f3", "-p", "70", "-w", wav.getFullPathName(),
                             "Good evening, and welcome. Tonight we look at the weather, then at the markets. Rain is "
                             "expected in the north, though the south stays dry until Thursday." });
    ASSERT_EQ (made.code, 0) << "espeak-ng is needed (tools/deps.sh installs it)";

    const auto r = analyse ({ wav.getFullPathName() });
    ASSERT_TRUE (r.json.isObject()) << r.out;
    EXPECT_TRUE (headline (r.json).startsWith ("no low end: a vocal")) << r.out;
    EXPECT_NE ((int) r.json["kind"], 0) << r.out;
}

TEST (AnalyseCommand, ErrorsAreInTheJsonAndTheExitCode)
{
    Folder folder;
    const auto r = analyse ({ folder["missing.wav"].getFullPathName() });
    EXPECT_EQ (r.code, 1);
    ASSERT_TRUE (r.json.isObject()) << r.out;
    EXPECT_EQ (r.json["error"].toString(), "Tactora can't read this file.");

    EXPECT_EQ (analyse ({}).code, 2);

    // 30 minutes at 192 kHz in a sparse file, read under a 1 GB address-space limit: the
    // mono mix does not fit, and that is an error text rather than a crash.
    const auto huge = folder["huge.wav"];
    {
        const uint32_t rate = 192000, data = rate * 1800 * 2;
        juce::MemoryOutputStream header;
        header.write ("RIFF", 4);
        header.writeInt ((int) (36 + data));
        header.write ("WAVEfmt ", 8);
        header.writeInt (16);
        header.writeShort (1);
        header.writeShort (1);
        header.writeInt ((int) rate);
        header.writeInt ((int) rate * 2);
        header.writeShort (2);
        header.writeShort (16);
        header.write ("data", 4);
        header.writeInt ((int) data);
        ASSERT_TRUE (huge.replaceWithData (header.getData(), header.getDataSize()));
        std::filesystem::resize_file (huge.getFullPathName().toStdString(), 44 + (uintmax_t) data);
    }
    const auto limited = analyse ({ huge.getFullPathName() }, { "prlimit", "--as=1000000000" });
    EXPECT_EQ (limited.code, 1) << limited.out;
    EXPECT_EQ (limited.json["error"].toString(), "This file is too large for the memory of this computer.");
    EXPECT_EQ ((int) limited.json["lengthInSamples"], 345600000);
}
