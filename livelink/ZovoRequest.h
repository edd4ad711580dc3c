#pragma once

#include "services/LivelinkPlacement.h"
#include "writers/ClipSpec.h"

#include <juce_core/juce_core.h>

namespace tc::livelink
{

/** The "zovo" request that puts `clip` into Live: members in wire order, `cmd` first.
    firstWord is the grid's first-word time (seconds); setMeter 3 or 4 switches the Live
    Set to that meter, 0 leaves it. A warped clip with fewer than two warp markers can't
    be placed on Live's grid: that gives a void var and a translated `error`.
    Pure; any thread. */
juce::var zovoRequest (const ClipSpec& clip, double firstWord, int setMeter, Placement placement, juce::String& error);

} // namespace tc::livelink
