#pragma once

#include "livelink/SendDecisions.h"

#include <juce_core/juce_core.h>

/** Renders the main window's LAUNCH panel in each interface language, at the smallest
    window: the Live lamp offline and online, the line for a new or the selected track,
    the status while sending and after Live's answers (launch-STATE-LANG.png); and the
    boxes and questions of SEND TO ABLETON (box-NAME-LANG.png). Live is a stand-in on a
    free port; HOME points into `dir` while it runs, so nothing is installed for the user.
    Needs the message loop. Returns the failures. */
int livePictures (const juce::File& dir);

/** A box as the screen shows it, the look's own alert window with its buttons, written as
    a PNG file. */
bool saveBox (const tc::livelink::Box& box, const juce::File& file);
