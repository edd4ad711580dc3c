// SAVE LIVE SET on a long MP3 (run under xvfb-run -a): the save's time, its WAV copy and
// Live Set, and the longest stall of the message thread while it runs,
//  - written on the message thread, as a save inside the chooser's callback would (the
//    whole save is one stall), beside
//  - written on the window's save worker, the window's message loop turning meanwhile.
// tactora-bench-save [--minutes M] [--runs N]
#include "analysis/Analysis.h"
#include "analysis/audio/AudioFormats.h"
#include "services/Settings.h"
#include "platform/Opener.h"
#include "support/AudioFiles.h"
#include "support/EncodedAudio.h"
#include "tools/common/Measure.h"
#include "tools/common/WindowBench.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/MainComponent.h"
#include "ui/main/SaveJob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double rate = 44100.0;
constexpr double bpm = 124.0;

struct Figures
{
    double min = 0, median = 0, max = 0;
};

Figures figures (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return { v.front(), v[v.size() / 2], v.back() };
}

// A stereo groove of that length, one minute of it repeated, as an MP3.
bool writeMp3 (const juce::File& file, double minutes)
{
    const auto minute = tc::synthetic::groove (bpm, 60.0, rate, true);
    const int total = (int) (minutes * 60.0 * rate);
    juce::AudioBuffer<float> buffer (2, total);
    for (int at = 0; at < total; at += (int) minute.size())
    {
        const int n = std::min ((int) minute.size(), total - at);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, at, minute.data(), n, c == 0 ? 1.0f : 0.8f);
    }
    const auto failure = tc::test::encodeWithFfmpeg (file, "mp3", "libmp3lame", buffer, (int) rate);
    if (! failure.empty())
        std::fprintf (stderr, "encoding: %s\n", failure.c_str());
    return failure.empty();
}

tc::Analysis analysisOf (const juce::File& file)
{
    tc::Analysis a;
    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (file));
    a.file = file;
    a.sampleRate = reader != nullptr ? reader->sampleRate : 0.0;
    a.lengthInSamples = reader != nullptr ? reader->lengthInSamples : 0;
    a.numChannels = reader != nullptr ? (int) reader->numChannels : 0;
    a.needsWav = true;
    a.grid.tempo = bpm;
    const double seconds = (double) a.lengthInSamples / std::max (a.sampleRate, 1.0);
    for (double t = 0.0; t < seconds; t += 60.0 / bpm)
        a.grid.beats.push_back (t);
    return a;
}

// The longest turn of the message loop while `busy` holds: how long the window could not
// answer. Turns of at most 1 ms when nothing is to be done.
double longestTurn (const std::function<bool()>& busy)
{
    double longest = 0.0;
    auto last = Clock::now();
    while (busy())
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto now = Clock::now();
        longest = std::max (longest, std::chrono::duration<double> (now - last).count());
        last = now;
    }
    return longest;
}
} // namespace

int main (int argc, char** argv)
{
    const double minutes = tc::bench::option (argc, argv, "--minutes", 30.0);
    const int runs = std::max (1, (int) tc::bench::option (argc, argv, "--runs", 3));

    const juce::TemporaryFile folder ("tactora-bench-save");
    const auto dir = tc::bench::settingsInside (folder);
    ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
    tc::platform::detail::setOpenerForTesting ("true"); // nothing is shown
    juce::ScopedJuceInitialiser_GUI gui;

    const auto mp3 = dir.getChildFile ("track.mp3");
    std::printf ("encoding a %.0f-minute stereo MP3 ...\n", minutes);
    if (! writeMp3 (mp3, minutes))
        return 1;
    const auto analysis = analysisOf (mp3);
    std::printf ("%.1f MB, %.1f minutes at %.0f Hz\n", (double) mp3.getSize() / 1e6,
                 (double) analysis.lengthInSamples / analysis.sampleRate / 60.0, analysis.sampleRate);

    // Every run saves into a fresh folder, so the WAV copy is made anew each time.
    std::vector<double> onMessageThread, saveTimes, stalls;
    for (int run = 0; run < runs; ++run)
    {
        const auto set = dir.getChildFile ("sync" + juce::String (run)).getChildFile ("Set.als");
        set.getParentDirectory().createDirectory();
        onMessageThread.push_back (tc::bench::seconds ([&] {
            const auto r = tc::saveflow::saveSet (analysis, set, tc::saveflow::setOptions (analysis, tc::MarkerSpacing::everyBeat, 4, false), {});
            if (r.failed())
                std::fprintf (stderr, "save: %s\n", r.getErrorMessage().toRawUTF8());
        }));
    }

    {
        tc::appSettings().setValue ("autoUpdateCheck", false);
        tc::MainComponent main;
        main.setSize (1180, 780);
        tc::AnalysisResult r;
        r.analysis = std::make_unique<tc::Analysis> (analysis);
        r.reader.reset (tc::formats().createReaderFor (mp3));
        main.handOver (std::move (r));

        for (int run = 0; run < runs; ++run)
        {
            const auto set = dir.getChildFile ("worker" + juce::String (run)).getChildFile ("Set.als");
            set.getParentDirectory().createDirectory();
            main.getSaveAndExport().chooserShown = [set] (const juce::File&, std::function<void (const juce::File&)> chosen) {
                chosen (set);
            };
            const auto start = Clock::now();
            main.saveLiveSet();
            stalls.push_back (longestTurn ([&] { return main.isSaving(); }));
            saveTimes.push_back (std::chrono::duration<double> (Clock::now() - start).count());
            if (! set.existsAsFile())
                std::fprintf (stderr, "worker save: %s\n", main.getStatusText().toRawUTF8());
        }
    }

    const auto s = figures (onMessageThread), w = figures (saveTimes), l = figures (stalls);
    std::printf ("save of a %.0f-minute MP3 (WAV copy and Live Set), %d runs each:\n", minutes, runs);
    std::printf ("  on the message thread: %7.2f s (min %.2f, max %.2f): the window stalls that long\n", s.median,
                 s.min, s.max);
    std::printf ("  on the save worker:    %7.2f s (min %.2f, max %.2f); longest message-thread stall %.1f ms "
                 "(min %.1f, max %.1f)\n",
                 w.median, w.min, w.max, 1000 * l.median, 1000 * l.min, 1000 * l.max);
    std::printf ("  longest stall, message thread / worker: %.0fx\n", s.median / std::max (l.median, 1e-9));
    dir.deleteRecursively();
    return 0;
}
