// The analysis stages on a 4-minute track (or --minutes M at --rate R), as multiples of
// real time, with the peak memory of each stage, and the longest time the whole analysis
// went without asking whether to stop. --single pins the process to one core before the
// model loads, so its runtime works single-threaded. --vocal leaves out the kick and the
// bass, so the track takes the vocal path.
#include "analysis/AnalysisDriverDetail.h"
#include "analysis/audio/AudioFormats.h"
#include "analysis/model/BeatModel.h"
#include "analysis/model/LogMel.h"
#include "analysis/audio/Resampler.h"
#include "analysis/TrackerChoice.h"
#include "tools/common/Measure.h"

#include <juce_events/juce_events.h>

#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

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
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    double minutes = 4.0, rate = 44100.0;
    bool single = false, vocal = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--single")
            single = true;
        else if (a == "--vocal")
            vocal = true;
        else if (a == "--minutes" && i + 1 < argc)
            minutes = std::atof (argv[++i]);
        else if (a == "--rate" && i + 1 < argc)
            rate = std::atof (argv[++i]);
    }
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
    time ("loudness", [&] { a.loudness = tc::detail::loudnessOf (a.mono, a.sampleRate); });
    time ("resample and log-mel", [&] {
        const auto x = tc::resample (a.mono.data(), (int) a.mono.size(), a.sampleRate, tc::detail::modelRate);
        const auto spec = tc::detail::logMelSpectrogram (x);
    });
    time ("model (with the front end)", [&] { a.frames = model.run (a.mono, a.sampleRate, nullptr); });
    time ("tracker", [&] { a.grid = tc::findGrid (a.mono, a.sampleRate, a.frames, "bench"); });
    a = {};   // the whole run's peak is its own
    tc::Analysis whole;
    // A worker stopped by the window is waited for 10 s before JUCE would kill it: the
    // longest stretch between two progress calls is how long a stop can take.
    double longestGap = 0.0, last = 0.0;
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
    std::printf ("longest time without a stop check: %.3f s (ending at \"%s\")\n", longestGap,
                 longestDuring.toRawUTF8());
    return 0;
}
