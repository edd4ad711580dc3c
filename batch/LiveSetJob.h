#pragma once

#include "analysis/Analysis.h"
#include "writers/WriteOptions.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tc::batch
{

/** Live colour indices of the clips, by clip number modulo 8. */
constexpr int setColours[8] = { 26, 14, 3, 17, 23, 9, 5, 20 };

/** Puts every usable track, one after another, into the Live Set `set`, with WAV copies
    where Live needs them in the folder "<set name> Audio" beside it. Fills one result text
    per track handled ("in the Live Set", or "left out: " and why) and calls `progress`
    with the tracks done and their number after every track; false stops at once with the
    outcome "Stopped." (copies made so far stay). No clip, or more than 200, writes
    nothing. Only a written set gets its report "<set name> report.csv" beside it, whose
    result goes to `report` when given.

    Returns the outcome: ok, or the failure text (translated, except tc::writeLiveSet's,
    which are English). `placed` (may be null) receives the number of clips in the set.
    Runs on the calling thread (the batch's job thread). */
juce::Result saveLiveSet (const std::vector<Analysis>& tracks, const juce::File& set, const SetOptions& options,
                          juce::StringArray& results, const std::function<bool (int, int)>& progress, int* placed,
                          juce::Result* report = nullptr);

} // namespace tc::batch
