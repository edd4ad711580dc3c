// The batch track list as its window runs it, each run in a fresh child process of this
// one: warping --tracks tracks on one core (the child pinned to the first core it may use,
// as taskset -c 0 would) and on every core it may use, side by side; the process's peak
// memory after 50, 100, 200 and --memory tracks warped on every core (it should stay flat:
// a warped track keeps its grid, not its samples) and its memory once the job has ended;
// EXPORT ALL of --exports tracks on one
// core and on every core. Then, with --stops, how soon each job sees STOP on 30-minute
// material, against the 20 s the batch waits when it closes.
//
// tactora-bench-batch [--tracks 200] [--memory 1000] [--exports 16] [--seconds 90]
//                     [--sources 8] [--stops]
#include "analysis/AnalysisDriver.h"
#include "batch/TrackList.h"
#include "batch/ExportJob.h"
#include "batch/LiveSetJob.h"
#include "platform/Cores.h"
#include "tools/common/Measure.h"
#include "writers/PlayableFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double since (Clock::time_point t0) { return std::chrono::duration<double> (Clock::now() - t0).count(); }

double mb (long kb) { return kb / 1024.0; }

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

// Before any thread starts, so every thread of the child inherits the one core.
bool pinToOneCore()
{
    cpu_set_t mask;
    CPU_ZERO (&mask);
    if (sched_getaffinity (0, sizeof mask, &mask) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &mask))
        {
            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (cpu, &one);
            return sched_setaffinity (0, sizeof one, &one) == 0;
        }
    return false;
}

std::vector<juce::File> tracksIn (const juce::File& dir, int count)
{
    std::vector<juce::File> files;
    for (int i = 0; i < count; ++i)
        files.push_back (dir.getChildFile ("track " + juce::String (i) + ".wav"));
    return files;
}

// Child: warps `files`, printing "checkpoint DONE PEAK_MB NOW_MB SECONDS NOT_KEPT_MB KEPT_MB"
// at each checkpoint of done tracks, then "total SECONDS DONE".
void childWarp (const std::vector<juce::File>& files, const std::vector<int>& checkpoints, double seconds)
{
    tc::bench::resetPeak();
    std::printf ("before %.1f\n", mb (tc::bench::peakRssKb()));
    tc::batch::TrackList trackList (true);
    trackList.reveal = [] (const juce::File&) {};
    const auto t0 = Clock::now();
    trackList.addFiles (files, 0);

    for (const int checkpoint : checkpoints)
    {
        pumpUntil ([&] { return trackList.counts().done() >= checkpoint || ! trackList.jobRunning(); });
        const double elapsed = since (t0);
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
        std::printf ("checkpoint %d %.1f %.1f %.3f %.1f %.1f\n", trackList.counts().done(), mb (tc::bench::peakRssKb()),
                     mb (tc::bench::currentRssKb()), elapsed, droppedMb, keptMb);
    }
    pumpUntil ([&] { return ! trackList.jobRunning(); });
    std::printf ("total %.3f %d tracks warped\n", since (t0), trackList.counts().done());
    std::printf ("ended %.1f\n", mb (tc::bench::currentRssKb()));
}

// Child: warps `files` (not timed), then EXPORT ALL at their own tempo into a new folder
// of `dir`, printing "export SECONDS PEAK_MB STATUS".
void childExport (const std::vector<juce::File>& files, const juce::File& dir)
{
    tc::batch::TrackList trackList (true);
    trackList.reveal = [] (const juce::File&) {};
    trackList.addFiles (files, 0);
    pumpUntil ([&] { return ! trackList.jobRunning(); });

    const auto out = dir.getChildFile ("exports " + juce::String (getpid()));
    out.createDirectory();
    tc::bench::resetPeak();
    const auto t0 = Clock::now();
    trackList.exportAll (out);
    pumpUntil ([&] { return ! trackList.jobRunning(); });
    std::printf ("export %.3f %.1f MB at its peak; %s\n", since (t0), mb (tc::bench::peakRssKb()), trackList.status.text.toRawUTF8());
    out.deleteRecursively();
}

// Child: how long STOP takes to end a job that is at work on 30-minute material.
void childStops (const juce::File& dir, double rate)
{
    std::printf ("\nSTOP on 30-minute material (the batch waits 20 s when it closes):\n");
    juce::WavAudioFormat wav;
    juce::OggVorbisAudioFormat ogg;
    const auto longWav = dir.getChildFile ("long.wav"), longOgg = dir.getChildFile ("long.ogg");
    writeGroove (wav, longWav, 124.0, 1799.0, rate);
    writeGroove (ogg, longOgg, 124.0, 1799.0, rate);
    // Four distinct paths, so as many analyses as the cores and memory allow are at work.
    std::vector<juce::File> longOnes;
    for (int i = 0; i < 4; ++i)
    {
        longOnes.push_back (dir.getChildFile ("long " + juce::String (i) + ".wav"));
        longWav.createSymbolicLink (longOnes.back(), true);
    }

    // Warping: STOP at points through the whole analysis, its tracking at the end included.
    const auto t00 = Clock::now();
    auto analysed = tc::analyse (longWav, nullptr);
    const double whole = since (t00);
    tc::batch::dropBulk (analysed);
    double worst = 0.0;
    for (const double at : { 0.05, 0.2, 0.4, 0.6, 0.8, 0.9, 0.95, 0.98 })
    {
        tc::batch::TrackList trackList (true);
        trackList.addFiles (longOnes, 0);
        const auto t0 = Clock::now();
        pumpUntil ([&] { return since (t0) >= at * whole || ! trackList.jobRunning(); });
        if (! trackList.jobRunning())
            break;
        const auto t1 = Clock::now();
        trackList.stopOrGoOn();
        pumpUntil ([&] { return ! trackList.jobRunning(); });
        worst = std::max (worst, since (t1));
    }
    std::printf ("  warping four 30-minute WAVs (%.1f s to analyse one): at most %.3f s from STOP to the job's end\n", whole,
                 worst);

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
    tc::batch::exportAll ({ a, a, a, a }, dir, {}, results, [&] (int, int, double) {
        if (since (t2) < 1.0)
            return true;
        if (! said)
            stopAt = Clock::now();
        said = true;
        return false;
    });
    std::printf ("  exporting four 30-minute tracks: %.3f s from STOP to the job's end (report included)\n", since (stopAt));
}

// The lines a child printed, by their first word.
struct ChildOutput
{
    std::multimap<std::string, std::vector<std::string>> lines;
    std::string raw;

    std::vector<std::string> first (const std::string& key) const
    {
        const auto it = lines.find (key);
        return it == lines.end() ? std::vector<std::string>() : it->second;
    }
    double number (const std::string& key, size_t field) const
    {
        const auto f = first (key);
        return field < f.size() ? std::atof (f[field].c_str()) : std::nan ("");
    }
};

ChildOutput runChild (const juce::StringArray& args)
{
    juce::StringArray command;
    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.addArray (args);
    juce::ChildProcess child;
    ChildOutput out;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
    {
        std::printf ("could not start %s\n", command.joinIntoString (" ").toRawUTF8());
        return out;
    }
    out.raw = child.readAllProcessOutput().toStdString();
    juce::StringArray lines;
    lines.addLines (juce::String (out.raw));
    for (const auto& line : lines)
    {
        juce::StringArray words;
        words.addTokens (line, " ", "");
        words.removeEmptyStrings();
        if (words.isEmpty())
            continue;
        std::vector<std::string> rest;
        for (int i = 1; i < words.size(); ++i)
            rest.push_back (words[i].toStdString());
        out.lines.emplace (words[0].toStdString(), rest);
    }
    return out;
}

juce::String arg (int v) { return juce::String (v); }

// Runs the child `args` pinned to one core and on every core, and prints the two side by
// side: the time in field 0 of the line `timeKey`, per track, and the peak memory.
void oneCoreAndAll (juce::StringArray args, const juce::StringArray& common, const std::string& timeKey, int count,
                    const char* timeLabel, const char* peakLabel, const std::function<double (const ChildOutput&)>& peak)
{
    std::fflush (stdout);
    args.addArray (common);
    const auto all = runChild (args);
    args.add ("--one-core");
    const auto one = runChild (args);
    const double t1 = one.number (timeKey, 0), tn = all.number (timeKey, 0);
    std::printf ("%-28s %14s %14s %10s\n", "", "1 core", (arg (all.number ("cores", 0)) + " cores").toRawUTF8(), "ratio");
    std::printf ("%-28s %14.2f %14.2f %9.2fx\n", timeLabel, t1, tn, t1 / tn);
    std::printf ("%-28s %14.4f %14.4f\n", "  per track, s", t1 / count, tn / count);
    std::printf ("%-28s %14.1f %14.1f\n", peakLabel, peak (one), peak (all));
    for (const auto* o : { &one, &all })
        for (auto [it, end] = o->lines.equal_range (timeKey); it != end; ++it)
        {
            std::string rest;
            for (size_t i = 1; i < it->second.size(); ++i)
                rest += " " + it->second[i];
            std::printf ("  %s:%s\n", o == &one ? "1 core" : "all cores", rest.c_str());
        }
    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    std::map<std::string, std::string> opts;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a.rfind ("--", 0) == 0)
            opts[a] = i + 1 < argc && std::string (argv[i + 1]).rfind ("--", 0) != 0 ? argv[++i] : "1";
    }
    const auto option = [&] (const char* name, double fallback) {
        const auto it = opts.find (name);
        return it == opts.end() ? fallback : std::atof (it->second.c_str());
    };
    const double seconds = option ("--seconds", 90.0), rate = 44100.0;

    if (const auto child = opts.find ("--child"); child != opts.end())
    {
        if (opts.count ("--one-core") != 0 && ! pinToOneCore())
            std::printf ("could not pin to one core\n");
        juce::ScopedJuceInitialiser_GUI juce;
        std::printf ("cores %d\n", tc::platform::usableCores());
        const juce::File dir (opts["--dir"]);
        const auto files = tracksIn (dir, (int) option ("--count", 0));
        if (child->second == "warp")
        {
            std::vector<int> checkpoints;
            juce::StringArray words;
            words.addTokens (opts["--checkpoints"], ",", "");
            for (const auto& w : words)
                if (w.getIntValue() > 0 && w.getIntValue() <= (int) files.size())
                    checkpoints.push_back (w.getIntValue());
            std::sort (checkpoints.begin(), checkpoints.end());
            childWarp (files, checkpoints, seconds);
        }
        else if (child->second == "export")
            childExport (files, dir);
        else if (child->second == "stops")
            childStops (dir, rate);
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const int tracks = (int) option ("--tracks", 200), memory = (int) option ("--memory", 1000);
    const int exports = (int) option ("--exports", 16), sources = std::max (1, (int) option ("--sources", 8));

    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("tactora-bench-batch-" + juce::String (getpid()));
    dir.createDirectory();
    juce::WavAudioFormat wav;
    for (int s = 0; s < sources; ++s)
        writeGroove (wav, dir.getChildFile ("source " + juce::String (s) + ".wav"), 96.0 + 6.0 * s, seconds, rate);
    // Distinct paths to a few sources: the batch sees every one as its own track.
    const int most = std::max ({ tracks, memory, exports });
    for (int i = 0; i < most; ++i)
        dir.getChildFile ("source " + juce::String (i % sources) + ".wav")
            .createSymbolicLink (dir.getChildFile ("track " + juce::String (i) + ".wav"), true);

    const juce::StringArray common { "--dir", dir.getFullPathName(), "--seconds", juce::String (seconds) };
    const int cores = tc::platform::usableCores();
    std::printf ("Tracks of %.0f s (stereo 16-bit WAV, %.0f Hz; %d sources behind distinct paths); this process may use "
                 "%d cores\n\n",
                 seconds, rate, sources, cores);

    if (tracks > 0)
    {
        const juce::StringArray a { "--child", "warp", "--count", arg (tracks), "--checkpoints", arg (tracks) };
        std::printf ("warping %d tracks ...\n", tracks);
        oneCoreAndAll (a, common, "total", tracks, "  whole batch, s", "  peak RSS at the end, MB",
                       [] (const ChildOutput& o) { return o.number ("checkpoint", 1); });
    }

    if (memory > 0)
    {
        juce::StringArray a { "--child", "warp", "--count", arg (memory), "--checkpoints",
                              "50,100,200," + arg (memory / 4) + "," + arg (memory / 2) + "," + arg (memory) };
        a.addArray (common);
        std::printf ("memory while warping %d tracks on every core ...\n", memory);
        std::fflush (stdout);
        const auto out = runChild (a);
        std::printf ("  before: %.1f MB\n", out.number ("before", 0));
        std::printf ("%10s %14s %14s %14s %22s\n", "warped", "peak RSS MB", "now RSS MB", "s since start",
                     "samples not kept MB");
        std::vector<std::vector<std::string>> rows;
        for (auto [it, end] = out.lines.equal_range ("checkpoint"); it != end; ++it)
            rows.push_back (it->second);
        std::sort (rows.begin(), rows.end(), [] (const auto& x, const auto& y) { return std::atoi (x[0].c_str()) < std::atoi (y[0].c_str()); });
        rows.erase (std::unique (rows.begin(), rows.end(), [] (const auto& x, const auto& y) { return x[0] == y[0]; }), rows.end());
        for (const auto& r : rows)
            if (r.size() >= 6)
                std::printf ("%10s %14s %14s %14s %15s (kept %s)\n", r[0].c_str(), r[1].c_str(), r[2].c_str(),
                             r[3].c_str(), r[4].c_str(), r[5].c_str());
        std::printf ("  once the job has ended: %.1f MB\n\n", out.number ("ended", 0));
    }

    if (exports > 0)
    {
        const juce::StringArray a { "--child", "export", "--count", arg (exports) };
        std::printf ("EXPORT ALL of %d tracks at their own tempo ...\n", exports);
        oneCoreAndAll (a, common, "export", exports, "  whole job, s", "  peak RSS of the job, MB",
                       [] (const ChildOutput& o) { return o.number ("export", 1); });
    }

    if (opts.count ("--stops") != 0)
    {
        juce::StringArray a { "--child", "stops" };
        a.addArray (common);
        const auto raw = juce::String (runChild (a).raw);
        juce::StringArray lines;
        lines.addLines (raw);
        for (const auto& line : lines)
            if (! line.startsWith ("cores "))
                std::printf ("%s\n", line.toRawUTF8());
    }
    dir.deleteRecursively();
    return 0;
}
