#pragma once

#include "writers/ClipSpec.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tc
{

/** Writes a new Live Set (.als) with one audio track per clip, built from the compiled-in
    Live 12 template. gapBars >= 0 lays the clips out one after another with that many
    empty bars between them, below 0 stacks them on one shared 1; meter 3 puts the set in
    3/4, 0 keeps each clip's own meter, anything else 4/4. tempo is in BPM and is written
    rounded to 0.01.

    The set is written to a temporary file beside `out` that replaces it only when
    complete, so on failure `out` is as it was and no temporary is left. Failure texts are
    English and not translated. Runs wholly on the calling thread; keeps no state. */
juce::Result writeLiveSet (const juce::File& out, const std::vector<ClipSpec>& clips, double tempo,
                           int gapBars, int meter);

} // namespace tc
