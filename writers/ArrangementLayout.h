#pragma once

#include "writers/ClipSpec.h"

#include <utility>
#include <vector>

namespace tc
{

/** Time-signature changes of a set: (position in beats, numerator), denominator 4. */
using MeterEvents = std::vector<std::pair<double, int>>;

/** Where the clips of a Live Set go. Positions are beats from the start of the set. */
struct ArrangementLayout
{
    int meter = 4;                      // the set's meter, 3 or 4
    std::vector<double> onePositions;   // where each clip's 1 lands, on a bar line
    double setEnd = 0.0;                // where the last clip ends
    MeterEvents events;                 // the first at position 0
    double loopStart = 0.0;
    double loopLength = 0.0;
};

/** True when the clip lays out its odd bars on the timeline in meter m: warped, not
    looped, with odd bars, and m is its own meter. */
bool countsOddBars (const ClipSpec& clip, int meter);

/** The first bar line of the clip at or after a beat of the clip, counted from its 1,
    honouring its odd bars when it counts them in meter. */
double barLineAtOrAfter (const ClipSpec& clip, double beat, int meter);

/** The length in beats of the clip's first eight bars from its 1, an odd bar counting as
    one bar; 8 x meter when the clip does not count its odd bars in meter. The last
    parameter is not used. */
double beatsOfBars (const ClipSpec& clip, int meter, int unused = 0);

/** Adds a change, merging with the last event when it sits at the same position (within
    1e-9 beats) and never repeating the numerator before it. */
void addMeterEvent (MeterEvents& events, double position, int numerator);

/** The changes one clip's odd bars need: into each odd bar and back to meter after it;
    offset is the set position of the clip's 1. */
void addOddBarEvents (MeterEvents& events, const std::vector<std::pair<double, int>>& oddBars,
                      int meter, double offset);

/** Lays the clips out: one after another with gapBars empty bars between them when
    gapBars >= 0, else stacked on one shared 1. meterRequest 3 puts the set in 3/4, 0 keeps
    each clip's own meter (the first clip's when stacked), anything else 4/4. The clips
    need two or more markers with ascending times. Pure. */
ArrangementLayout layOutArrangement (const std::vector<ClipSpec>& clips, int gapBars, int meterRequest);

} // namespace tc
