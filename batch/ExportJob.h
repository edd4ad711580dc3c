#pragma once

#include "analysis/Analysis.h"
#include "batch/SideBySide.h"
#include "writers/WriteOptions.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tc::batch
{

/** The tempo one track is exported at, or why it is left out. */
struct ExportTempo
{
    double bpm = 0.0;
    juce::String leftOut; // the result text when the track is left out, else empty
};

/** The target is the ALL AT tempo when above 0, else the track's own rounded to 0.01 (at
    least 0.01). A target further than 20 % from the track's own tempo (or outside half to
    double of it) leaves the track out; exactly 20 % passes, whatever the rounding of the
    division does. Tracks that failed, have no beat or are speech are left out too. Pure. */
ExportTempo exportTempo (const Analysis& track, double allAtTempo);

/** Writes one stretched file per exportable track into `folder` (named by
    tc::audioexport::fileName, made unique), starting on the 1, never with the intro;
    waltzes in the options' meter (3 exports them in 3/4, else 4/4); the options' tempo is
    the ALL AT tempo, 0 exporting every track at its own. Fills one result text per track handled: the file's
    name, or "left out: " and why, or "Stopped.". `progress` gets the track index, the
    number of tracks and that track's fraction, at the start of every track and during its
    render; false stops. The report "Tactora batch report.csv" is written into the folder
    in every case; its result goes to `report` when given. Returns the files written.
    Runs on the calling thread (the batch's job thread), which calls `progress`; up to
    `limits` tracks render at once on workers beside it, yet the files, names, results and
    progress are those of one track after another (the progress follows the first track not
    finished), and a stop leaves no file of a later track behind. */
int exportAll (const std::vector<Analysis>& tracks, const juce::File& folder, const AudioOptions& options,
               juce::StringArray& results, const std::function<bool (int, int, double)>& progress,
               juce::Result* report = nullptr, const Limits& limits = machineLimits());

} // namespace tc::batch
