#pragma once

#include "analysis/tracking/Grid.h"

namespace juce
{
class AudioFormatReader;
}

/* The grid edits every marker command is made of. Pure except snapToAttack, which reads
   0.2 s of the track. Message thread in the window; any thread that owns the grid. */
namespace tc::beatedit
{

/** Moves beat `index` to `seconds`, kept at least a quarter of its analysed interval from
    each neighbour where that neighbour is now; the first and last beat at most half an
    analysed interval outside their analysed times. Takes the edit snapshot (analysedBeats,
    analysedChecks, analysedTempo) on the first move. A time that is not finite, an index
    outside the beats and a grid of fewer than 2 beats change nothing. A beat with no room
    between its neighbours stays where it is. */
void move (Grid& grid, int index, double seconds);

/** After a move is finished: without a moved beat the snapshot is put back and dropped;
    otherwise the tempo is fitted again (tc::beatsTempo, leaving out headBeats) and the
    stretches to check are taken from the snapshot's, dropping every one that holds the
    analysed or the current time of a moved beat. Nothing without a snapshot. */
void settle (Grid& grid);

/** The time of the attack within 15 ms of `seconds` in the track that `reader` reads, or
    `seconds` itself. Reads 0.2 s around the time, mixed to mono, and asks the attack search
    (snapToOnsets, 15 ms) at the time and, when that finds nothing, at the times 2.5 ms
    apart around it, nearest first: the first attack within 15 ms of `seconds` counts.
    found says whether it snapped; readable (written when not null) is false when there is no reader or it has
    no rate or channels. A time too close to the track's end to judge leaves found false
    and readable true. The reader is only read, on the caller's thread. */
double snapToAttack (juce::AudioFormatReader* reader, double seconds, bool& found, bool* readable);

/** setOnes ascending, without duplicates, and only indices after the 1 and inside the beats. */
void tidyOnes (Grid& grid);

} // namespace tc::beatedit
