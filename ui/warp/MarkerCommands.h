#pragma once

#include "analysis/tracking/Grid.h"
#include "ui/common/StatusLine.h"
#include "writers/ClipSpec.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/* What each of the main window's grid commands decides: the grid after it and the status
   line that says so, as pure functions of the grid. The main component only records the
   step, installs the grid and shows the status. A command that changes nothing answers
   nullopt: no step, no status. Texts are in the current language; numbers never go
   through the C locale. Any thread. */
namespace juce
{
class AudioFormatReader;
}

namespace tc::commands
{

struct Decision
{
    Grid after;
    StatusLine status;
};

/** THE 1 EARLIER (-1) or LATER (+1): the 1 moves a beat within the first bar. Nothing for
    speech, fewer than 2 beats or another direction. */
std::optional<Decision> shiftOne (const Grid& grid, int direction);

/** Puts marker `index` back where the analysis had it, with the moved markers in its way
    (closer than a quarter of their analysed interval); -1 puts every marker back. Nothing
    when no beat changes or the index is neither -1 nor a beat. */
std::optional<Decision> putBack (const Grid& grid, int index);

/** Takes the set 1 at `index` out, or every set 1 for -1. Nothing when there is none. */
std::optional<Decision> takeOneOut (const Grid& grid, int index);

/** THE 1 IS HERE FROM NOW ON at `index`: before the 1 it becomes the 1; after it, a set 1
    that restarts the bar count. Nothing for speech, fewer than 2 beats, the 1 itself, a
    set 1 or an index outside the beats. */
std::optional<Decision> setOneHere (const Grid& grid, int index);

/** 4/4 <-> 3/4. The 1 of the other meter is taken from the bar vote kept in the grid when
    it fits, else the old 1 within the new bar; its shares are kept ones, or a new vote on
    the model's downbeat logits (kept as they were when there are none). Toggling back
    restores the old 1 and shares. Nothing for speech or fewer than 2 beats. */
std::optional<Decision> toggleMeter (const Grid& grid, const std::vector<float>& downbeatLogits);

/** What snapping found at a time: found with the attack's time, or not; readable false
    when the track could not be read. */
struct Snap
{
    bool found = false;
    bool readable = true;
    double attack = 0.0;
};

/** The snap the window's drops use: beatedit::snapToAttack on `reader` (null: the track
    can't be read). The reader must outlive the function; it is read on the caller's thread. */
std::function<Snap (double seconds)> snapOn (juce::AudioFormatReader* reader);

/** A marker drag ends at the time `grid` holds for `index` (moved there already): unless
    placed freely, a moved marker snaps onto the attack found near it (exactly back when
    that attack lies within 1.5 ms of the analysed time), then the grid settles. The status
    says where it ended; `path` names the track when it could not be read. index must be a
    beat of the grid. */
Decision dropMarker (Grid grid, int index, bool freely, const std::function<Snap (double seconds)>& snap,
                     const juce::String& path);

/** The status after Escape ended a marker drag. */
StatusLine cancelledDrag();

/** The status of an undo (redo false) or redo that did (done) or found nothing to do. */
StatusLine undoStatus (bool redo, bool done);

/** The status for a marker spacing: how many markers, and how close the beats between them
    stay to Live's grid. nullopt for speech or fewer than 2 beats. duration in seconds. */
std::optional<StatusLine> spacingStatus (const Grid& grid, MarkerSpacing spacing, double duration);

/** The settings word of a spacing: "beat", "bar" or "8bars". */
const char* spacingWord (MarkerSpacing spacing);

/** The markers button's caption for a spacing, untranslated: "BEAT", "BAR" or "8 BARS". */
const char* spacingCaption (MarkerSpacing spacing);

/** NEXT: the spot to check after `now` (seconds), wrapping to the first, where to seek,
    which display range shows its first bar and at least 4 bars (nullopt: the whole track)
    and the status. `analysed` is the edited grid, `shown` the grid the view draws. nullopt
    without spots. */
struct NextSpot
{
    int index = 0;
    double seekTo = 0.0;
    std::optional<std::pair<double, double>> range;
    StatusLine status;
};
std::optional<NextSpot> nextCheck (const Grid& analysed, const Grid& shown, double now);

/** The marker menu of beat `index`: its heading and which items it offers. */
struct MarkerMenu
{
    juce::String heading;
    bool putBackEnabled = false;  // this marker is moved
    int movedCount = 0;           // PUT ALL MOVED MARKERS BACK (%1), enabled above 0
    bool takeThisOneOut = false;  // TAKE THIS 1 OUT, else THE 1 IS HERE FROM NOW ON
    bool oneItemEnabled = false;
    int setOnes = 0;              // TAKE OUT EVERY 1 YOU SET (%1), enabled above 0
};
std::optional<MarkerMenu> markerMenu (const Grid& grid, int index);

} // namespace tc::commands
