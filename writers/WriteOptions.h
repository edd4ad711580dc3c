#pragma once

#include "writers/ClipSpec.h"
#include "writers/ExportNaming.h"

/* What the user chose for what the writers make: a Live Set and an exported audio file.
   The main window fills them for one track, the batch for all of its tracks. Plain
   values. */
namespace tc
{

/** A Live Set. */
struct SetOptions
{
    double tempo = 120.0;    // the set's tempo, BPM; also the tempo of speech clips
    int gapBars = 8;         // empty bars between clips (0, 4, 8 or 16); below 0 the clips share one 1
    MarkerSpacing markerSpacing = MarkerSpacing::everyBeat;
    int zovoMode = 4;        // Live's warp mode of every clip
    int meter = 4;           // 0 each clip in its own meter, 3 or 4 the whole set
    bool startOnTheOne = false;
};

/** A stretched audio file. */
struct AudioOptions
{
    audioexport::Format format = audioexport::Format::wav;
    double tempo = 0.0;        // BPM the beats land on; a batch's 0 exports every track at its own
    int meter = 4;             // 3 or 4: the meter of a song in 3 (its intro and metadata); else its own
    bool includeIntro = false; // start whole bars before the 1 (a batch never does)
};

} // namespace tc
