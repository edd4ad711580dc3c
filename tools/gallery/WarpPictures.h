#pragma once

#include <juce_core/juce_core.h>

/** Renders the warp view and what shows an edit, in each interface language, at the
    smallest and the largest window size, into `dir` (warp-STATE-WxH-LANG.png): ORIGINAL,
    WARPED and mid-morph; a hovered and a dragged handle; moved markers; a set 1; the
    spots to check; zoomed out; the overview; the readouts (with their short forms), a
    speech and a vocal. Needs what mainWindowPictures needs. Returns the failures. */
int warpPictures (const juce::File& dir);
