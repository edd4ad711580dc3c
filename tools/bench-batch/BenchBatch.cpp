// The batch track list warping many tracks, as its window runs it: the process's peak
// memory after 50, 100 and 200 tracks, a quarter, half and all of them (it should stay
// flat: a warped track keeps its grid, not its samples), the time per track, and what the
// items would hold had they kept their samples. Then, with --stops, how soon each job sees
// STOP on 30-minute material, against the 20 s the batch waits when it closes.
//
// tactora-bench-batch [--tracks 200] [--seconds 90] [--sources 8] [--stops]
#include "analysis/AnalysisDriver.h"
#include "batch/TrackList.h"
#include "batch/ExportJob.h"
#include "batch/LiveSetJob.h"
#include "tools/common/Measure.h"
#include "writers/PlayableFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double since (Clock::time_point t0) { return std::chrono::duration<double> (Clock::now() - t0).count(); }

// One bar of a stereo groove at `bpm` (a thump with a bass note on 1 and 3, a noise hit on
// every beat), tiled over `seconds`; written bar by bar, so long files cost nothing here.
bool writeGroove (juce::AudioFormat& format, const juce::File& file, double bpm, double seconds, double rate)
{
    const int barLength = (int) std::lround (4.0 * 60.0 / bpm * rate);
    juce::AudioBuffer<float> bar (2, barLength);
    bar.clear();
    juce::Random random (11);
    for (int beat = 0; beat < 4; ++beat)
    {
        const int start = beat * barLength / 4;
        for (int i = 0; start + i < barLength && i < (int) (0.2 * rate); ++i)
        {
            const double t = i / rate;
            const double thump = beat % 2 == 0 ? 0.6 * std::exp (-t / 0.08) * std::sin (2.0 * M_PI * 52.0 * t) : 0.0;
            const double hit = 0.35 * std::exp (-t / 0.012) * (random.nextFloat() * 2.0 - 1.0);
            bar.addSample (0, start + i, (float) (thump + hit));
            bar.addSample (1, start + i, (float) (thump + 0.8 * hit));
        }
    }
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const auto total = (juce::int64) (seconds * rate);
    for (juce::int64 done = 0; done < total; done += barLength)
        if (! writer->writeFromAudioSampleBuffer (bar, 0, (int) std::min<juce::int64> (barLength, total - done)))
            return false;
    return true;
}

void pumpUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Warps `files`, printing the memory at each checkpoint of done tracks.
void warpMany (const std::vector<juce::File>& files, double seconds, double rate)
{
    tc::bench::resetPeak();
    const long before = tc::bench::peakRssKb();
    tc::batch::TrackList trackList (true);
    trackList.reveal = [] (const juce::File&) {};
    const auto t0 = Clock::now();
    trackList.addFiles (files, 0);

    const int n = (int) files.size();
    std::printf ("%d tracks of %.0f s (stereo, %.0f Hz); before: %.0f MB\n", n, seconds, rate, before / 1024.0);
    std::printf ("%10s %14s %14s %16s %22s\n", "warped", "peak RSS MB", "now RSS MB", "s per track", "samples not kept MB");
    std::vector<int> checkpoints { 50, 100, 200, n / 4, n / 2, n };
    checkpoints.erase (std::remove_if (checkpoints.begin(), checkpoints.end(), [n] (int c) { return c < 1 || c > n; }),
                       checkpoints.end());
    std::sort (checkpoints.begin(), checkpoints.end());
    checkpoints.erase (std::unique (checkpoints.begin(), checkpoints.end()), checkpoints.end());
    for (const int checkpoint : checkpoints)
    {
        pumpUntil ([&] { return trackList.counts().done() >= checkpoint || ! trackList.jobRunning(); });
        const double perTrack = since (t0) / std::max (1, trackList.counts().done());
        double keptMb = 0.0, droppedMb = 0.0;
        {
            const juce::ScopedLock sl (trackList.lock);
            for (const auto& item : trackList.items)
            {
                keptMb += (double) (item.analysis.mono.capacity() + item.analysis.frames.beat.capacity()
                                    + item.analysis.frames.downbeat.capacity())
                          * sizeof (float) / 1048576.0;
                // What the whole result held: the mono mix and two logits per 20 ms frame.
                if (item.state == tc::batch::Item::warped)
                    droppedMb += ((double) item.analysis.lengthInSamples + 2.0 * 50.0 * seconds) * sizeof (float) / 1048576.0;
            }
        }
        std::printf ("%10d %14.1f %14.1f %16.3f %15.1f (kept %.1f)\n", trackList.counts().done(), tc::bench::peakRssKb() / 1024.0,
                     tc::bench::currentRssKb() / 1024.0, perTrack, droppedMb, keptMb);
    }
}

// How long STOP takes to end a job that is at work on 30-minute material.
void stops (const juce::File& dir, double rate)
{
    std::printf ("\nSTOP on 30-minute material (the batch waits 20 s when it closes):\n");
    juce::WavAudioFormat wav;
    juce::OggVorbisAudioFormat ogg;
    const auto longWav = dir.getChildFile ("long.wav"), longOgg = dir.getChildFile ("long.ogg");
    writeGroove (wav, longWav, 124.0, 1799.0, rate);
    writeGroove (ogg, longOgg, 124.0, 1799.0, rate);

    // Warping: STOP at points through the whole analysis, its tracking at the end included.
    const auto t00 = Clock::now();
    auto analysed = tc::analyse (longWav, nullptr);
    const double whole = since (t00);
    tc::batch::dropBulk (analysed);
    double worst = 0.0;
    for (const double at : { 0.05, 0.2, 0.4, 0.6, 0.8, 0.9, 0.95, 0.98 })
    {
        tc::batch::TrackList trackList (true);
        trackList.addFiles ({ longWav }, 0);
        const auto t0 = Clock::now();
        pumpUntil ([&] { return since (t0) >= at * whole || ! trackList.jobRunning(); });
        if (! trackList.jobRunning())
            break;
        const auto t1 = Clock::now();
        trackList.stopOrGoOn();
        pumpUntil ([&] { return ! trackList.jobRunning(); });
        worst = std::max (worst, since (t1));
    }
    std::printf ("  warping a 30-minute WAV (%.1f s to analyse): at most %.3f s from STOP to the job's end\n", whole, worst);

    // The Live Set job polls between tracks; its longest step is a WAV copy of a track.
    tc::Analysis a;
    a.file = longOgg;
    a.needsWav = true;
    juce::String error;
    const auto t0 = Clock::now();
    const auto copy = tc::playableFile (a, dir.getChildFile ("copies"), error);
    std::printf ("  the Live Set job's WAV copy of a 30-minute Ogg Vorbis file: %.3f s%s\n", since (t0),
                 copy == juce::File() ? " (failed)" : "");

    // The export polls during every render block: stop it a second into its render.
    a = analysed;
    juce::StringArray results;
    bool said = false;
    Clock::time_point stopAt;
    const auto t2 = Clock::now();
    tc::batch::exportAll ({ a }, dir, {}, results, [&] (int, int, double) {
        if (since (t2) < 1.0)
            return true;
        if (! said)
            stopAt = Clock::now();
        said = true;
        return false;
    });
    std::printf ("  exporting a 30-minute track: %.3f s from STOP to the job's end (report included)\n", since (stopAt));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int tracks = 200, sources = 8;
    double seconds = 90.0, rate = 44100.0;
    bool withStops = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--tracks" && i + 1 < argc)
            tracks = std::atoi (argv[++i]);
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (a == "--sources" && i + 1 < argc)
            sources = std::atoi (argv[++i]);
        else if (a == "--stops")
            withStops = true;
    }

    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("tactora-bench-batch-" + juce::String (getpid()));
    dir.createDirectory();
    juce::WavAudioFormat wav;
    std::vector<juce::File> files;
    for (int s = 0; s < sources; ++s)
        writeGroove (wav, dir.getChildFile ("source " + juce::String (s) + ".wav"), 96.0 + 6.0 * s, seconds, rate);
    // Distinct paths to a few sources: the batch sees every one as its own track.
    for (int i = 0; i < tracks; ++i)
    {
        const auto link = dir.getChildFile ("track " + juce::String (i) + ".wav");
        dir.getChildFile ("source " + juce::String (i % sources) + ".wav").createSymbolicLink (link, true);
        files.push_back (link);
    }

    warpMany (files, seconds, rate);
    if (withStops)
        stops (dir, rate);
    dir.deleteRecursively();
    return 0;
}
