// The main window's share of opening a track (run under xvfb-run -a):
//  - the hand-over's time on the message thread for a 10-minute track, as WAV and as .m4a,
//    beside the time opening the player's reader takes, which the worker now spends instead;
//  - the longest stretch between two of the analysis worker's stop checks on a 30-minute
//    track, against the 10 s the window waits for it when it closes;
//  - with --idle S alone: the window on screen at rest for S seconds each, empty, with a
//    track paused, and playing: the CPU its message thread and the whole process take.
// tactora-bench-window [--minutes M] [--long L] [--runs N] | --idle S
#include "analysis/audio/AudioFormats.h"
#include "services/Settings.h"
#include "support/AudioFiles.h"
#include "support/EncodedAudio.h"
#include "tools/common/Measure.h"
#include "tools/common/WindowBench.h"
#include "ui/main/AnalysisJob.h"
#include "support/TrackResults.h"
#include "support/WindowManagerAtoms.h"
#include "support/Grids.h"
#include "ui/main/MainComponent.h"
#include "ui/wave/WaveBands.h"

#include <sys/resource.h>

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

struct Figures
{
    double min = 0, median = 0, max = 0;
};

Figures figures (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return { v.front(), v[v.size() / 2], v.back() };
}

bool writeTrack (const juce::File& file, double seconds, bool lowEnd = true)
{
    const auto mono = tc::synthetic::groove (124.0, seconds, rate, lowEnd);
    if (file.hasFileExtension ("wav"))
        return tc::synthetic::writeWav (file, { mono, mono }, rate);
    juce::AudioBuffer<float> buffer (2, (int) mono.size());
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, mono.data(), (int) mono.size());
    const auto failure = tc::test::encodeWithFfmpeg (file, "ipod", "aac", buffer, (int) rate);
    if (! failure.empty())
        std::fprintf (stderr, "encoding %s: %s\n", file.getFileName().toRawUTF8(), failure.c_str());
    return failure.empty();
}

/** The worker's body with every stop check timed: the longest stretch without one, and
    the stage it fell in. */
struct Gaps
{
    double total = 0, longest = 0;
    juce::String where;
    int checks = 0;
};

Gaps stopCheckGaps (const juce::File& file)
{
    Gaps g;
    const auto start = Clock::now();
    auto last = start;
    juce::String stage = "start";
    const auto check = [&] (const juce::String& label) {
        const auto t = Clock::now();
        const double gap = std::chrono::duration<double> (t - last).count();
        if (gap > g.longest)
        {
            g.longest = gap;
            g.where = stage + " -> " + label;
        }
        last = t;
        stage = label;
        ++g.checks;
    };
    const auto result = tc::analyseForWindow (
        file,
        [&] (double, const juce::String& label) {
            check (label);
            return true;
        },
        [&] {
            check ("bands/reader");
            return true;
        });
    check ("end");
    g.total = std::chrono::duration<double> (Clock::now() - start).count();
    if (result.analysis->error.isNotEmpty())
        std::fprintf (stderr, "%s: %s\n", file.getFileName().toRawUTF8(), result.analysis->error.toRawUTF8());
    return g;
}

void handOverTimes (const juce::File& file, int runs)
{
    const auto base = tc::analyseForWindow (
        file, [] (double, const juce::String&) { return true; }, [] { return true; });
    if (! tc::isUsable (*base.analysis))
    {
        std::printf ("%-8s analysis failed: %s\n", file.getFileExtension().toRawUTF8(), base.analysis->error.toRawUTF8());
        return;
    }

    std::vector<double> handOver, reader;
    for (int i = 0; i < runs; ++i)
    {
        tc::MainComponent main;
        main.setSize (1180, 780);
        tc::AnalysisResult r;
        r.analysis = std::make_unique<tc::Analysis> (*base.analysis);
        r.bands = std::make_unique<tc::WaveBands> (*base.bands);
        reader.push_back (tc::bench::seconds ([&] { r.reader.reset (tc::formats().createReaderFor (file)); }));
        handOver.push_back (tc::bench::seconds ([&] { main.handOver (std::move (r)); }));
    }
    const auto h = figures (handOver), o = figures (reader);
    std::printf ("%-5s hand-over on the message thread: %7.1f ms (min %.1f, max %.1f)  |  opening the reader, now on "
                 "the worker: %7.1f ms (min %.1f, max %.1f)  |  ratio %.0fx\n",
                 file.getFileExtension().toRawUTF8(), 1000 * h.median, 1000 * h.min, 1000 * h.max, 1000 * o.median,
                 1000 * o.min, 1000 * o.max, o.median / std::max (h.median, 1e-9));
}
double cpuSeconds (int who)
{
    rusage u {};
    getrusage (who, &u);
    return (double) u.ru_utime.tv_sec + (double) u.ru_stime.tv_sec + 1e-6 * ((double) u.ru_utime.tv_usec + (double) u.ru_stime.tv_usec);
}

/** The message thread's and the process's CPU, in % of one core, over `seconds` of the
    message loop, once what the last change set going (a morph takes 1.4 s) has settled. */
void idleFigures (const char* state, tc::MainComponent& main, double seconds)
{
    main.repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2500);
    const double thread0 = cpuSeconds (RUSAGE_THREAD), process0 = cpuSeconds (RUSAGE_SELF);
    const auto t0 = Clock::now();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (1000 * seconds));
    const double wall = std::chrono::duration<double> (Clock::now() - t0).count();
    std::printf ("%-22s message thread %5.1f %% of a core, whole process %5.1f %%\n", state,
                 100.0 * (cpuSeconds (RUSAGE_THREAD) - thread0) / wall, 100.0 * (cpuSeconds (RUSAGE_SELF) - process0) / wall);
}

int idle (const juce::File& dir, double seconds)
{
    juce::DocumentWindow window ("Tactora", juce::Colour (0xff111316), juce::DocumentWindow::allButtons, true);
    auto* main = new tc::MainComponent();
    window.setContentOwned (main, true);
    window.setVisible (true);

    std::printf ("the window at rest, %.0f s each (1180 x 780):\n", seconds);
    idleFigures ("no track", *main, seconds);
    const auto file = dir.getChildFile ("idle.wav");
    if (! writeTrack (file, 120.0))
        return 1;
    main->handOver (tc::test::resultFor (file, tc::test::steadyGrid (124.0, 240, 0.25)));
    idleFigures ("a track, paused", *main, seconds);
    main->togglePlay();
    idleFigures ("a track, playing", *main, seconds);
    main->togglePlay();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Just under the 30 minutes the analysis takes: AAC adds its priming to the length.
    const double minutes = tc::bench::option (argc, argv, "--minutes", 10.0);
    const double longMinutes = tc::bench::option (argc, argv, "--long", 29.9);
    const int runs = std::max (1, (int) tc::bench::option (argc, argv, "--runs", 5));

    const juce::TemporaryFile folder ("tactora-bench-window");
    const auto dir = tc::bench::settingsInside (folder);
    tc::test::WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI gui;
    if (const double idleSeconds = tc::bench::option (argc, argv, "--idle", 0.0); idleSeconds > 0.0)
    {
        const int code = idle (dir, idleSeconds);
        dir.deleteRecursively();
        return code;
    }

    std::printf ("hand-over of a %.0f-minute track, %d runs each:\n", minutes, runs);
    for (const char* ext : { "wav", "m4a" })
    {
        const auto file = dir.getChildFile (juce::String ("track.") + ext);
        if (writeTrack (file, minutes * 60.0))
            handOverTimes (file, runs);
        file.deleteFile();
    }

    std::printf ("stop checks of the analysis worker on a %.1f-minute track (the window waits 10 s):\n", longMinutes);
    const struct
    {
        const char* name;
        bool lowEnd;
    } longTracks[] = { { "full.wav", true }, { "full.m4a", true }, { "vocal.wav", false } };
    for (const auto& t : longTracks)
    {
        const auto file = dir.getChildFile (t.name);
        if (! writeTrack (file, longMinutes * 60.0, t.lowEnd))
            continue;
        const auto g = stopCheckGaps (file);
        std::printf ("%-9s worker %6.1f s, %5d checks, longest gap %6.2f s (%s)\n", t.name, g.total, g.checks, g.longest,
                     g.where.toRawUTF8());
        file.deleteFile();
    }
    dir.deleteRecursively();
    return 0;
}
