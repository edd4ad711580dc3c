// The waveform bands of a 30-minute track (or --minutes M at --rate R): build time against
// real time, the memory the build adds on top of the samples, and the longest stretch
// between two stop checks, which must stay far below the worker's stop wait.
#include "ui/wave/WaveBands.h"
#include "tools/common/Measure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Kick, bass and hiss, so all three bands carry signal the whole time.
std::vector<float> track (double rate, double seconds)
{
    std::vector<float> s ((size_t) (rate * seconds));
    const double period = 60.0 / 124.0;
    uint32_t noise = 22222;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        const double since = std::fmod (t, period);
        noise = noise * 1664525u + 1013904223u;
        const double hiss = 0.1 * ((double) (noise >> 8) / 16777216.0 - 0.5);
        s[i] = (float) (0.6 * std::exp (-since / 0.05) * std::sin (2.0 * M_PI * 55.0 * since)
                        + 0.2 * std::sin (2.0 * M_PI * 110.0 * t) + hiss);
    }
    return s;
}

struct Run
{
    double seconds = 0.0;
    double longestGap = 0.0;
    int checks = 0;
    bool finished = false;
};

// One build; with stopAt in (0, 1) the progress asks to stop once that share is done.
Run build (const std::vector<float>& samples, double rate, double stopAt, double& stopLatency)
{
    using Clock = std::chrono::steady_clock;
    Run run;
    tc::WaveBands bands;
    auto last = Clock::now();
    const auto start = last;
    Clock::time_point stopAsked {};
    run.finished = bands.build (samples, rate, [&] (double fraction) {
        const auto now = Clock::now();
        run.longestGap = std::max (run.longestGap, std::chrono::duration<double> (now - last).count());
        last = now;
        ++run.checks;
        if (stopAt > 0.0 && fraction >= stopAt)
        {
            stopAsked = now;
            return false;
        }
        return true;
    });
    const auto end = Clock::now();
    run.seconds = std::chrono::duration<double> (end - start).count();
    // The stretch after the last check, up to the return, counts as a gap too.
    run.longestGap = std::max (run.longestGap, std::chrono::duration<double> (end - last).count());
    stopLatency = stopAsked == Clock::time_point {} ? 0.0 : std::chrono::duration<double> (end - stopAsked).count();
    return run;
}
} // namespace

int main (int argc, char** argv)
{
    double minutes = 30.0, rate = 44100.0;
    for (int i = 1; i + 1 < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--minutes")
            minutes = std::atof (argv[++i]);
        else if (a == "--rate")
            rate = std::atof (argv[++i]);
    }

    const double seconds = minutes * 60.0;
    const auto samples = track (rate, seconds);
    const long samplesKb = tc::bench::peakRssKb();

    tc::bench::resetPeak();
    const long before = tc::bench::peakRssKb();
    double latency = 0.0;
    const auto whole = build (samples, rate, 0.0, latency);
    const long peak = tc::bench::peakRssKb();
    const auto stopped = build (samples, rate, 0.5, latency);

    const double columns = std::floor ((double) samples.size() / std::max (1.0, std::round (rate / 400.0))) + 1.0;
    std::printf ("%.1f min at %.0f Hz: %zu samples (%.1f MB), %.0f columns\n", minutes, rate, samples.size(),
                 (double) samples.size() * 4.0 / 1048576.0, columns);
    std::printf ("build:            %8.3f s  (%.0f x real time)\n", whole.seconds, seconds / whole.seconds);
    std::printf ("memory added:     %8.1f MB peak over the samples (columns alone %.1f MB; process held %.1f MB)\n",
                 (double) (peak - before) / 1024.0, columns * 7.0 * 4.0 / 1048576.0, (double) samplesKb / 1024.0);
    std::printf ("stop checks:      %8d, longest gap %.2f ms, mean %.2f ms\n", whole.checks, whole.longestGap * 1000.0,
                 whole.seconds * 1000.0 / std::max (whole.checks, 1));
    std::printf ("stopped halfway:  returned %.3f ms after the request, bands %s\n", latency * 1000.0,
                 stopped.finished ? "FINISHED (wrong)" : "left empty");
    return whole.finished && ! stopped.finished ? 0 : 1;
}
