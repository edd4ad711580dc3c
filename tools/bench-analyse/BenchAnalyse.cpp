// The analysis stages on a 4-minute track (or --minutes M at --rate R), as multiples of
// real time, with the peak memory of each stage, the most threads the process had while
// the model ran, and the longest time the whole analysis went without asking whether to
// stop. --single pins the process to one core before the model loads, so its runtime
// works single-threaded. --vocal leaves out the kick and the bass, so the track takes the
// vocal path.
//
// --suite [--runs N] [--with "PROGRAM ARGS"] [--all-cores]: whole analyses, each a
// process of its own on one core (the wall time and peak memory of the whole process):
// a 4-minute track beside `aubio beat` on the same file (Debian's aubio-tools), then 10
// and 30 minutes at 44.1 kHz and 30 minutes at 192 kHz. --with analyses with another
// program that takes the file as its last argument (an older build's `tactora-harness
// analyse`, say), in the same run.
#include "analysis/AnalysisDriverDetail.h"
#include "analysis/audio/AudioFormats.h"
#include "analysis/model/BeatModel.h"
#include "analysis/model/LogMel.h"
#include "analysis/audio/Resampler.h"
#include "analysis/TrackerChoice.h"
#include "tools/common/Measure.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

extern char** environ;

namespace
{
// A groove with a bass line, written block by block so long files cost no memory here.
void writeTrack (const juce::File& file, double rate, double seconds, bool lowEnd)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
    stream.release();
    const double period = 60.0 / 124.0;
    const auto total = (int64_t) (seconds * rate);
    juce::AudioBuffer<float> block (2, 65536);
    juce::Random random (7);
    for (int64_t start = 0; start < total; start += block.getNumSamples())
    {
        const int n = (int) std::min<int64_t> (block.getNumSamples(), total - start);
        for (int i = 0; i < n; ++i)
        {
            const double t = (double) (start + i) / rate;
            const double sinceBeat = std::fmod (t, period);
            const double kick = lowEnd ? 0.7 * std::exp (-sinceBeat / 0.05) * std::sin (2.0 * M_PI * 55.0 * sinceBeat) : 0.0;
            const double click = sinceBeat < 0.01 ? 0.4 * std::exp (-sinceBeat / 0.002) * (lowEnd ? random.nextFloat() : 2.0f * random.nextFloat() - 1.0f) : 0.0;
            const double bass = lowEnd ? 0.2 * std::sin (2.0 * M_PI * (((int) (t / period / 4)) % 2 ? 49.0 : 55.0) * t)
                                       : 0.1 * std::sin (2.0 * M_PI * 660.0 * t);
            block.setSample (0, i, (float) (kick + click + bass));
            block.setSample (1, i, (float) (kick + click - (lowEnd ? bass : 0.0)));
        }
        writer->writeFromAudioSampleBuffer (block, 0, n);
    }
}

struct Stage
{
    const char* name;
    double seconds;
    long peak;
};

struct Run
{
    double seconds = -1.0;
    long peakKb = -1;
};

// One whole process: its wall time and its own peak resident memory.
Run runProcess (const std::vector<std::string>& command)
{
    std::vector<char*> args;
    for (const auto& a : command)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    if (posix_spawnp (&pid, args[0], &quiet, nullptr, args.data(), environ) == 0)
    {
        int status = 0;
        rusage usage {};
        if (wait4 (pid, &status, 0, &usage) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0)
        {
            run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            run.peakKb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy (&quiet);
    return run;
}

// The median of several runs of one command (a failed run counts as -1).
Run medianRun (const std::vector<std::string>& command, int runs)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back (runProcess (command));
    std::sort (all.begin(), all.end(), [] (const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return all[all.size() / 2];
}

std::vector<std::string> words (const std::string& text)
{
    std::vector<std::string> out;
    for (const auto& w : juce::StringArray::fromTokens (juce::String (text), " ", "\"'"))
        if (w.isNotEmpty())
            out.push_back (w.unquoted().toStdString());
    return out;
}

int suite (int runs, const std::string& with, bool allCores)
{
    if (! allCores)
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (0, &one);
        sched_setaffinity (0, sizeof one, &one); // the children inherit it
    }
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    struct Case
    {
        const char* name;
        double minutes, rate;
        bool aubio;
    };
    const Case cases[] = { { "4 min, 44.1 kHz", 4.0, 44100.0, true },
                           { "10 min, 44.1 kHz", 10.0, 44100.0, false },
                           { "30 min, 44.1 kHz", 30.0, 44100.0, false },
                           { "30 min, 192 kHz", 30.0, 192000.0, false } };
    std::printf ("whole analyses, %s, median of %d runs; seconds (x real time), peak MB of the process\n",
                 allCores ? "all cores" : "one core", runs);
    std::printf ("%-18s %22s %22s %22s\n", "track", "tactora", with.empty() ? "" : "--with", "aubio beat");
    const auto cell = [] (const Run& r, double seconds) {
        char text[64];
        if (r.seconds < 0)
            std::snprintf (text, sizeof text, "failed");
        else
            std::snprintf (text, sizeof text, "%.2f s (%.0fx) %.0f MB", r.seconds, seconds / r.seconds,
                           (double) r.peakKb / 1024.0);
        return std::string (text);
    };
    for (const auto& c : cases)
    {
        const auto file = juce::File::createTempFile (".wav");
        writeTrack (file, c.rate, c.minutes * 60.0, true);
        const auto path = file.getFullPathName().toStdString();
        const auto ours = medianRun ({ self, "--analyse", path }, runs);
        std::string theirs, aubio;
        if (! with.empty())
        {
            auto command = words (with);
            command.push_back (path);
            theirs = cell (medianRun (command, runs), c.minutes * 60.0);
        }
        std::string ratio;
        if (c.aubio)
        {
            const auto a = medianRun ({ "aubio", "beat", path }, runs);
            aubio = cell (a, c.minutes * 60.0);
            if (a.seconds > 0 && ours.seconds > 0)
                ratio = "  tactora / aubio " + std::to_string (ours.seconds / a.seconds).substr (0, 4);
        }
        std::printf ("%-18s %22s %22s %22s%s\n", c.name, cell (ours, c.minutes * 60.0).c_str(), theirs.c_str(),
                     aubio.c_str(), ratio.c_str());
        std::fflush (stdout);
        file.deleteFile();
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    double minutes = 4.0, rate = 44100.0;
    bool single = false, vocal = false, runSuite = false, allCores = false;
    int runs = 3;
    std::string with;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--analyse" && i + 1 < argc)
            return tc::analyse (juce::File (argv[i + 1]), nullptr).error.isEmpty() ? 0 : 1;
        if (a == "--suite")
            runSuite = true;
        else if (a == "--all-cores")
            allCores = true;
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (a == "--with" && i + 1 < argc)
            with = argv[++i];
        else if (a == "--single")
            single = true;
        else if (a == "--vocal")
            vocal = true;
        else if (a == "--minutes" && i + 1 < argc)
            minutes = std::atof (argv[++i]);
        else if (a == "--rate" && i + 1 < argc)
            rate = std::atof (argv[++i]);
    }
    if (runSuite)
        return suite (runs, with, allCores);
    if (single)
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (0, &one);
        sched_setaffinity (0, sizeof one, &one);
    }

    const double seconds = minutes * 60.0;
    const auto file = juce::File::createTempFile (".wav");
    writeTrack (file, rate, seconds, ! vocal);

    using Clock = std::chrono::steady_clock;
    std::vector<Stage> stages;
    auto time = [&] (const char* name, auto&& work) {
        tc::bench::resetPeak();
        const auto t0 = Clock::now();
        work();
        stages.push_back ({ name, std::chrono::duration<double> (Clock::now() - t0).count(), tc::bench::peakRssKb() });
    };

    const auto& model = tc::sharedModel();
    tc::Analysis a;
    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (file));
    a.sampleRate = reader->sampleRate;
    a.lengthInSamples = reader->lengthInSamples;
    a.numChannels = (int) reader->numChannels;

    time ("read and mix", [&] { tc::detail::readMono (*reader, a, nullptr); });
    reader.reset();
    const double monoRate = tc::monoRateFor (a.sampleRate);
    time ("loudness", [&] { a.loudness = tc::detail::loudnessOf (a.mono, monoRate); });
    time ("resample and log-mel", [&] {
        const auto x = tc::resample (a.mono.data(), (int) a.mono.size(), monoRate, tc::detail::modelRate);
        const auto spec = tc::detail::logMelSpectrogram (x);
    });
    time ("model (with the front end)", [&] { a.frames = model.run (a.mono, monoRate, nullptr); });
    time ("tracker", [&] { a.grid = tc::findGrid (a.mono, monoRate, a.frames, "bench"); });
    a = {};   // the whole run's peak is its own
    tc::Analysis whole;
    // A worker stopped by the window is waited for 10 s before JUCE would kill it: the
    // longest stretch between two progress calls is how long a stop can take.
    double longestGap = 0.0, last = 0.0;
    long mostThreads = tc::bench::statusKb ("Threads:");
    juce::String longestDuring;
    const auto t0 = Clock::now();
    time ("whole analyse", [&] {
        whole = tc::analyse (file, [&] (double, const juce::String& label) {
            const double now = std::chrono::duration<double> (Clock::now() - t0).count();
            if (now - last > longestGap)
            {
                longestGap = now - last;
                longestDuring = label;
            }
            last = now;
            mostThreads = std::max (mostThreads, tc::bench::statusKb ("Threads:"));
            return true;
        });
    });
    file.deleteFile();

    std::printf ("%.1f min at %.0f Hz, %s; model %s\n", minutes, rate,
                 single ? "one core" : "the model's threads", model.loaded() ? "loaded" : model.error().c_str());
    std::printf ("%-28s %10s %12s %12s\n", "stage", "seconds", "x real time", "peak MB");
    for (const auto& s : stages)
        std::printf ("%-28s %10.3f %12.1f %12.1f\n", s.name, s.seconds, seconds / std::max (s.seconds, 1e-9),
                     (double) s.peak / 1024.0);
    std::printf ("grid: %.2f BPM, %d beats, error \"%s\"; %s\n", whole.grid.tempo, (int) whole.grid.beats.size(),
                 whole.error.toRawUTF8(), whole.grid.notes.empty() ? "" : whole.grid.notes.front().c_str());
    std::printf ("most threads while it ran: %ld\n", mostThreads);
    std::printf ("longest time without a stop check: %.3f s (ending at \"%s\")\n", longestGap,
                 longestDuring.toRawUTF8());
    return 0;
}
