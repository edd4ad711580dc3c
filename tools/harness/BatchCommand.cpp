// batch (--liveset OUT.als | --export FOLDER --bpm X [--aiff]) PATH...: the batch as its
// window runs it, without the window. The paths' audio files are gathered as a drop
// gathers them, warped one after another on the batch's job thread, then saved as one
// Live Set (at the tempo the warping suggests) or exported, each file at X BPM, into a new
// folder inside FOLDER, each time with its report. Like the window, an export stores its
// format in the settings. Prints the progress line and the status line whenever they
// change, and "shown PATH" for what the window would show in the file manager. Exit 0 when
// the job wrote something, 1 when not, 2 for bad arguments.
#include "Command.h"

#include "batch/AudioFiles.h"
#include "batch/TrackList.h"

#include <juce_events/juce_events.h>

#include <charconv>
#include <cstdio>
#include <iostream>

namespace
{
constexpr const char* usage = "(--liveset OUT.als | --export FOLDER --bpm X [--aiff]) PATH...";

int bad (const std::string& message)
{
    std::fprintf (stderr, "%s\nusage: batch %s\n", message.c_str(), usage);
    return 2;
}

juce::File fileOf (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
}

// Runs the message loop until the track list is idle, printing what the window would show.
class Watch
{
public:
    explicit Watch (tc::batch::TrackList& c) : trackList (c)
    {
        trackList.onChange = [this] { print(); };
        trackList.reveal = [] (const juce::File& f) { std::cout << "shown " << f.getFullPathName() << std::endl; };
    }

    void untilIdle()
    {
        while (trackList.jobRunning())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            print();
        }
        print();
    }

private:
    void print()
    {
        const auto counts = trackList.counts();
        tc::batch::Progress p;
        p.job = trackList.currentJob();
        {
            const juce::ScopedLock sl (trackList.lock);
            p.secondsPerTrack = trackList.secondsPerTrack;
        }
        p.index = trackList.progressIndex;
        p.count = trackList.progressCount;
        p.fraction = trackList.progressFraction;
        // The time left changes all the time: one line per track is enough.
        const auto line = p.job == tc::batch::Job::zovo ? tc::batch::progressText (counts, { tc::batch::Job::none })
                                                        : tc::batch::progressText (counts, p);
        if (line != shownProgress)
            std::cout << "progress " << (shownProgress = line) << std::endl;
        if (trackList.status.text != shownStatus)
            std::cout << "status " << (shownStatus = trackList.status.text) << std::endl;
    }

    tc::batch::TrackList& trackList;
    juce::String shownProgress, shownStatus;
};

const tc::harness::Register reg ("batch", usage, [] (const std::vector<std::string>& args) {
    std::string liveSet, exportTo, bpmText;
    bool aiff = false;
    juce::StringArray paths;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if ((a == "--liveset" || a == "--export" || a == "--bpm") && i + 1 >= args.size())
            return bad ("missing value after " + a);
        if (a == "--liveset")
            liveSet = args[++i];
        else if (a == "--export")
            exportTo = args[++i];
        else if (a == "--bpm")
            bpmText = args[++i];
        else if (a == "--aiff")
            aiff = true;
        else
            paths.add (fileOf (a).getFullPathName());
    }
    if (liveSet.empty() == exportTo.empty())
        return bad ("give --liveset or --export");
    if (! exportTo.empty() && ! tc::batch::tempoValid (tc::batch::tempoBoxValue (juce::String (bpmText))))
        return bad ("--bpm wants a tempo from 40 to 250");
    if (paths.isEmpty())
        return bad ("give the files and folders to warp");

    int leftOut = 0;
    const auto files = tc::batch::audioFiles (paths, leftOut);
    if (files.empty())
    {
        std::cout << "status " << tc::batch::noAudioStatus().text << std::endl;
        return 1;
    }

    tc::batch::TrackList trackList (true);
    Watch watch (trackList);
    trackList.addFiles (files, leftOut);
    watch.untilIdle();

    if (! liveSet.empty())
    {
        const auto start = trackList.prepareLiveSet();
        if (! start)
            return 1;
        trackList.saveLiveSetAs (fileOf (liveSet), start->snapshot);
    }
    else
    {
        trackList.controls.allAt = true;
        trackList.controls.allAtTempoText = juce::String (bpmText);
        trackList.controls.aiff = aiff;
        trackList.exportAll (fileOf (exportTo));
    }
    if (! trackList.jobRunning())
        return 1;
    watch.untilIdle();
    return trackList.status.colour == tc::space::colours::alert ? 1 : 0;
});
} // namespace
