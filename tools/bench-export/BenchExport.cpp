// Export speed: a 4-minute stereo track at +8 % and -8 %, as a multiple of real time,
// beside the rubberband command-line tool (R3) stretching the same file by the same ratio.
// Usage: tactora-bench-export [FOLDER]
#include "writers/AudioExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
// The generated audio, the beat grid and the speed figures all use these constants, so the grid's
// beats land on the bursts in the audio.
constexpr double sr = 44100.0, seconds = 240.0, tempo = 120.0;

juce::File makeSource (const juce::File& folder)
{
    const auto file = folder.getChildFile ("bench-source.wav");
    juce::AudioBuffer<float> audio (2, (int) (sr * seconds));
    juce::Random random (1);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // Seconds since the last beat, 0 to 0.5 at 120 BPM; the noise burst restarts at each beat
        // and has faded to 1/e after 25 ms.
        const double t = i / sr, beat = std::fmod (t, 60.0 / tempo);
        const float v = (float) (0.3 * std::sin (2 * juce::MathConstants<double>::pi * 220 * t)
                                 + 0.4 * std::exp (-beat * 40) * (random.nextFloat() * 2 - 1));
        audio.setSample (0, i, v);
        audio.setSample (1, i, v * 0.9f);
    }
    juce::WavAudioFormat wav;
    // A JUCE FileOutputStream appends to an existing file, so a leftover from an earlier run has
    // to go first.
    file.deleteFile();
    // The writer owns the stream, and its destruction on return completes the WAV header before
    // anything reads the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sr, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// Wall-clock seconds, or -1 when f reports failure; the table prints 0.00 for such a run.
double timeIt (const std::function<bool()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    if (! f())
        return -1;
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = argc > 1 ? juce::File (argv[1]) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.createDirectory();
    const auto source = makeSource (folder);

    tc::Analysis a;
    a.file = source;
    a.sampleRate = sr;
    a.grid.tempo = tempo;
    // Beats run one second past the audio, to 241 s, so its end still lies inside the grid.
    for (double t = 0; t <= seconds + 1; t += 60.0 / tempo)
        a.grid.beats.push_back (t);

    std::printf ("change  tactora(x realtime)  rubberband-cli(x realtime)  ratio\n");
    for (const double change : { 1.08, 0.92 })
    {
        const auto out = folder.getChildFile ("bench-out.wav");
        const double ours = timeIt ([&] {
            return tc::audioexport::render (a, out, { tc::audioexport::Format::wav, tempo * change, 0, false }, {}).wasOk();
        });

        juce::ChildProcess cli;
        const auto cliOut = folder.getChildFile ("bench-cli.wav");
        juce::StringArray command { "rubberband", "-3", "-q", "-T", juce::String (change), source.getFullPathName(),
                                    cliOut.getFullPathName() };
        // The time includes starting the process; a missing tool, ten minutes without an exit or a
        // non-zero exit code counts as failure.
        const double theirs = timeIt ([&] { return cli.start (command) && cli.waitForProcessToFinish (600000) && cli.getExitCode() == 0; });

        // Speeds divide the source's 240 s, not the stretched length: 4 s against 8 s prints
        // 60.00, 30.00 and ratio 2.00, so above 1 means the render here was faster.
        std::printf ("%+.0f%%    %8.2f              %8.2f                   %.2f\n", (change - 1) * 100,
                     ours > 0 ? seconds / ours : 0.0, theirs > 0 ? seconds / theirs : 0.0,
                     ours > 0 && theirs > 0 ? theirs / ours : 0.0);
        out.deleteFile();
        cliOut.deleteFile();
    }
    source.deleteFile();
    return 0;
}
