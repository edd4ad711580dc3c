#pragma once

#include "analysis/Analysis.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tc
{

/** The file Live is to reference for a track: its own file when it needs no WAV copy
    (and it is there: "Can't read" otherwise), else a 24-bit WAV copy (at most two channels) in `folder`, named after the track.
    A copy is reused only when it holds the same audio (its stored source hash, length and
    rate match); a different track with the same name, or a name taken by a folder or
    anything else, gets the next free name "(2)", "(3)"... Nothing is ever replaced.
    Any thread; copies into one folder are made one at a time within the process.
    On failure returns an empty File and sets `error` to a translated text; on success
    leaves `error` as it was. `progress` (may be empty) gets the copied fraction in [0, 1]
    after every block of a copy; false stops it with "Cancelled", leaving no file behind. */
juce::File playableFile (const Analysis& analysis, const juce::File& folder, juce::String& error,
                         const std::function<bool (double)>& progress = {});

} // namespace tc
