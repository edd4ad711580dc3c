/*
 * Turns analysed tracks into one Live Set in two stages: a loop turns each suitable track into a
 * clip, then the whole set is written in one go. Each track handled adds one text to `results`, in
 * track order, and the report takes that list together with the tracks. Nothing of the set itself
 * is written before the loop has run to its end.
 */
#include "batch/LiveSetJob.h"

#include "text/Translations.h"
#include "batch/Item.h"
#include "batch/Report.h"
#include "writers/LiveSetWriter.h"
#include "writers/MainClip.h"
#include "writers/PlayableFile.h"

#include <algorithm>

namespace tc::batch
{

juce::Result saveLiveSet (const std::vector<Analysis>& tracks, const juce::File& set, const SetOptions& options,
                          juce::StringArray& results, const std::function<bool (int, int)>& progress, int* placed,
                          juce::Result* report)
{
    const auto stem = set.getFileNameWithoutExtension();
    const auto audioFolder = set.getSiblingFile (stem + " Audio");
    const int n = (int) tracks.size();
    std::vector<ClipSpec> clips;
    // Every exit goes through here, so `placed` is filled on failure too, with the clips gathered
    // up to then.
    const auto done = [&] (const juce::Result& outcome) {
        if (placed != nullptr)
            *placed = (int) clips.size();
        return outcome;
    };

    for (int i = 0; i < n; ++i)
    {
        const auto& track = tracks[(size_t) i];
        if (track.error.isNotEmpty())
            results.add (tr ("left out: %1", track.error));
        else if (track.grid.beats.size() < 2)
            results.add (tr ("left out: %1", tr ("no beat found")));
        else if (! track.file.existsAsFile())
            results.add (tr ("left out: the file isn't there any more"));
        else
        {
            juce::String error;
            const auto audio = playableFile (track, audioFolder, error);
            if (audio == juce::File())
                results.add (tr ("left out: %1", error));
            else
            {
                auto clip = mainClip (track, audio, options.zovoMode, options.markerSpacing, options.tempo);
                clip.startOnTheOne = options.startOnTheOne && clip.warped;
                // Taken before the push, so the first clip gets entry 0 and the ninth gets it
                // again (8 % 8 = 0). Tracks left out use up no colour.
                clip.colour = setColours[clips.size() % 8];
                clips.push_back (std::move (clip));
                results.add (tr ("in the Live Set"));
            }
        }
        // Asked after the last track as well: a false there still ends the job before the set is
        // written.
        if (progress && ! progress (i + 1, n))
            return done (juce::Result::fail (tr ("Stopped.")));
    }

    if (clips.empty())
        return done (juce::Result::fail (tr ("None of these tracks can go into a Live Set.")));
    // Counts clips, not tracks: 230 tracks with 40 left out give 190 clips and pass.
    if ((int) clips.size() > maxSetTracks)
        return done (juce::Result::fail (
            tr ("A Live Set takes up to %1 tracks. Export audio files, or warp fewer at once.", juce::String (maxSetTracks))));

    const auto written = writeLiveSet (set, clips, options.tempo, std::max (0, options.gapBars), options.meter);
    if (written.wasOk())
    {
        const auto r = writeReport (tracks, results, set.getSiblingFile (stem + " report.csv"), 0);
        if (report != nullptr)
            *report = r;
    }
    return done (written);
}

} // namespace tc::batch
