#pragma once

#include "writers/WriteOptions.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tc
{
struct Analysis;
}

namespace tc::saveflow
{

/** What stops a save before anything is written, as a translated text; empty when
    nothing does: "Nothing to export." for a track without a usable grid, "Can't read %1"
    (its file name) when the track's file is gone, "Can't write %1" when the set, or the
    folder its WAV copy goes to, can't be written there. Looks at the file system. */
juce::String saveProblem (const Analysis& analysis, const juce::File& set);

/** One track's set: warp mode 4, the clip on its own 1 (no gap), the set in `meter` (3 or
    4) at the grid's tempo, 124 BPM for speech. Pure. */
SetOptions setOptions (const Analysis& analysis, MarkerSpacing spacing, int meter, bool clipStartsOnTheOne);

/** Saves one track as the Live Set `set`: the checks of saveProblem, the WAV copy Live
    needs in audioFolder(set), the clip (starting on the 1 only when asked and warped) and
    the set, as the options say. `progress` (may be empty) gets the copied fraction in
    [0, 1]; false stops the copy with "Cancelled". A failure leaves an existing set as it
    was; its text is translated, except the Live Set writer's own English texts. Any
    thread. */
juce::Result saveSet (const Analysis& analysis, const juce::File& set, const SetOptions& options,
                      const std::function<bool (double)>& progress);

} // namespace tc::saveflow
