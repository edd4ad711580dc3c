#pragma once

#include "analysis/Analysis.h"
#include "writers/ClipSpec.h"

namespace tc
{

/** One analysed track as one Live clip that plays `audio` (the analysed file or its WAV
    copy). Speech is not warped: two markers put its first word on beat 0 at speechTempo
    (BPM). The caller makes sure the analysis succeeded and its grid has two beats or more.
    Pure; any thread. */
ClipSpec mainClip (const Analysis& analysis, const juce::File& audio, int zovoMode,
                   MarkerSpacing spacing, double speechTempo);

} // namespace tc
