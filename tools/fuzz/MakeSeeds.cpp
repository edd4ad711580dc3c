// Writes small seed files for the fuzzers into the folder given as argument: one folder
// per registry entry, and analysis JSON for the harness's reader.

#include "AnalysisJson.h"
#include "support/EncodedAudio.h"

#include <cstdio>

namespace
{
// The rvalue reference lets main pass a temporary format, which lives until the call returns. The
// folder is made first because each seed goes into a subfolder of its own.
bool writeJuce (juce::AudioFormat&& format, const juce::File& file, int channels, int frames, int rate, int bits)
{
    file.getParentDirectory().createDirectory();
    return tc::test::writeWithJuce (format, file, tc::test::testSignal (channels, frames, rate), rate, bits);
}

// A 16-bit stereo RF64 file: its sizes in the ds64 chunk, the RIFF ones -1.
bool writeRf64 (const juce::File& file, int frames, int rate)
{
    const auto signal = tc::test::testSignal (2, frames, rate);
    // Two channels of two bytes make 4 bytes a frame, so 2000 frames are 8000 bytes.
    const juce::int64 data = (juce::int64) frames * 4;
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    // The ds64 body is three 64-bit values and one 32-bit count: 8 + 8 + 8 + 4 = 28.
    out.writeInt (28);
    // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 36 for ds64 (8 + 28), 24 for fmt (8
    // + 16), 8 for the data header, then the samples. 2000 frames give 72 + 8000 = 8072. A change
    // to a chunk above or below has to be carried into this sum.
    out.writeInt64 (4 + 36 + 24 + 8 + data);
    out.writeInt64 (data);
    out.writeInt64 (frames);
    // The count of further chunk sizes in the table: none follow.
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (rate);
    // Bytes per second, and below it bytes per frame; both rest on the same 4 bytes a frame as
    // `data`.
    out.writeInt (rate * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (-1);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            out.writeShort ((short) juce::roundToInt (signal.getSample (ch, i) * 32767.0f));
    return file.replaceWithData (out.getData(), out.getDataSize());
}

// One analysis as JSON. With `many` it has 40 beats and also fills the checks, the set 1s and the
// analysed beats; without it those stay at their defaults.
std::string analysisJson (bool many)
{
    tc::Analysis a;
    a.file = juce::File ("/music/Song.mp3");
    a.sampleRate = 44100.0;
    a.lengthInSamples = 44100 * 20;
    a.numChannels = 2;
    a.needsWav = true;
    a.loudness = -14.5f;
    auto& g = a.grid;
    // Half a second apart, which agrees with the tempo of 120. Forty beats end at 0.25 + 0.5 * 39
    // = 19.75 s, still inside the 20 s length.
    for (int i = 0; i < (many ? 40 : 8); ++i)
        g.beats.push_back (0.25 + 0.5 * i);
    g.one = 2;
    g.tempo = 120.0;
    g.notes = { "a full track (low end 40%)", "tempo 120.0" };
    if (many)
    {
        g.checks = { { 4.0, 8.0, 3, true } };
        // Both indices need the long list: the short one has only 8 beats.
        g.setOnes = { 9, 15 };
        g.analysedBeats = g.beats;
        g.analysedTempo = 120.0;
    }
    return tc::harness::analysisToJson (a);
}
} // namespace

// Carries on after a seed that fails and counts it, so one run reports every encoder that is
// missing. Returns 2 for bad usage and 1 if a counted seed failed.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make-seeds FOLDER\n");
        return 2;
    }

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();
    int failures = 0;

    // Uncompressed seeds stay short: libFuzzer's inputs are no longer than its largest seed.
    const bool juceWritten[] = {
        writeJuce (juce::WavAudioFormat(), dir.getChildFile ("wav/stereo16.wav"), 2, 2000, 44100, 16),
        writeJuce (juce::WavAudioFormat(), dir.getChildFile ("wav/mono24.wav"), 1, 2000, 48000, 24),
        writeJuce (juce::WavAudioFormat(), dir.getChildFile ("wav/float.wav"), 2, 1000, 44100, 32),
        writeJuce (juce::AiffAudioFormat(), dir.getChildFile ("aiff/stereo16.aiff"), 2, 2000, 44100, 16),
        writeJuce (juce::AiffAudioFormat(), dir.getChildFile ("aiff/mono24.aiff"), 1, 2000, 48000, 24),
        writeJuce (juce::FlacAudioFormat(), dir.getChildFile ("flac/stereo.flac"), 2, 11025, 44100, 16),
        writeJuce (juce::FlacAudioFormat(), dir.getChildFile ("flac/mono24.flac"), 1, 11025, 48000, 24),
        writeJuce (juce::OggVorbisAudioFormat(), dir.getChildFile ("ogg/stereo.ogg"), 2, 11025, 44100, 16),
        writeRf64 (dir.getChildFile ("wav/stereo16.rf64.wav"), 2000, 44100),
    };
    for (const bool ok : juceWritten)
        failures += ok ? 0 : 1;

    // One seed that FFmpeg encodes; muxer and encoder are FFmpeg's own names, since the file's
    // extension doesn't always tell them (ipod for .m4a, asf for .wma).
    struct Seed
    {
        const char* name;
        const char* muxer;
        const char* encoder;
        int rate, channels;
    };

    const Seed seeds[] = {
        { "opus/stereo.opus", "ogg", "libopus", 48000, 2 },
        { "opus/mono.opus", "ogg", "libopus", 48000, 1 },
        { "system/aac.m4a", "ipod", "aac", 44100, 2 },
        { "system/alac.m4a", "ipod", "alac", 44100, 1 },
        { "system/alac.caf", "caf", "alac", 22050, 2 },
        { "system/tone.wma", "asf", "wmav2", 22050, 1 },
        { "system/tone.aac", "adts", "aac", 22050, 1 },
        { "mp3/stereo.mp3", "mp3", "libmp3lame", 44100, 2 },
        { "mp3/low.mp3", "mp3", "libmp3lame", 22050, 1 },
    };

    for (const auto& s : seeds)
    {
        const auto file = dir.getChildFile (s.name);
        file.getParentDirectory().createDirectory();
        // A quarter of a second of signal: 12000 frames at 48000 Hz, 5512 at 22050 Hz. An empty
        // answer means success.
        const auto problem = tc::test::encodeWithFfmpeg (file, s.muxer, s.encoder,
                                                         tc::test::testSignal (s.channels, s.rate / 4, s.rate), s.rate);

        if (! problem.empty())
        {
            std::fprintf (stderr, "%s: %s\n", s.name, problem.c_str());
            ++failures;
        }
    }

    dir.getChildFile ("json").createDirectory();
    dir.getChildFile ("json/one.json").replaceWithText (analysisJson (false));
    // An array of two analyses, while one.json is a bare object, so the fuzzer starts from both
    // forms.
    dir.getChildFile ("json/two.json").replaceWithText ("[" + analysisJson (true) + ",\n" + analysisJson (false) + "]");

    return failures == 0 ? 0 : 1;
}
