#pragma once

#include "analysis/Analysis.h"
#include "writers/ExportNaming.h"
#include "writers/WriteOptions.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tc::audioexport
{

/** Writes the track to `out` in the options' format, WAV with ACID tempo metadata or AIFF,
    time-stretched so that every beat of its grid falls on a straight grid at the options'
    tempo, pitch unchanged. The file starts on the 1, or with `includeIntro` a whole number
    of bars before it. The options' meter 3 or 4 forces the meter of the intro and the
    metadata; other values mean the grid's own.
    `progress` (may be empty) gets a fraction in [0, 1] after every block; false cancels.
    Runs wholly on the calling thread. `out` is replaced only when the whole export
    succeeded; no temporary file is left behind on any path. Failures come back as a
    translated text. */
juce::Result render (const Analysis& analysis, const juce::File& out, const AudioOptions& options,
                     const std::function<bool (double)>& progress);

} // namespace tc::audioexport
