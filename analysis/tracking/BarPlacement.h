#pragma once

#include "analysis/tracking/Grid.h"

#include <string>
#include <vector>

namespace tc::detail
{
class Attacks;
} // namespace tc::detail

namespace tc
{

/** Shifts leading pieces of a machine-timed track whose attacks sit at their own fixed
    offset. Returns the pieces shifted; *count gets the beats shifted (0 when none). */
int pastedHead (std::vector<double>& beats, const detail::Attacks& attacks, std::vector<std::string>* notes, int* count);

/** Beat indices where the biggest arrangement changes start, biggest first, at most 12. */
std::vector<int> sectionScores (const std::vector<double>& beats, const std::vector<float>& mono, double sampleRate);

} // namespace tc

/* Bar placement on machine-timed tracks: pasted-in heads, the 1 moved by arrangement changes,
   the first beat and the music's start. Pure; any thread. */
namespace tc::detail
{

/** Moves the 1 half a bar when the biggest arrangement changes fall there (4/4 only).
    True when the changes decided the 1. */
bool halfBarMove (Grid& grid, const std::vector<float>& mono, double sampleRate);

/** Same, from given change positions. */
bool halfBarMoveFrom (Grid& grid, const std::vector<int>& changes);

/** Puts the 1 on the first beat when the file starts on it, unless the vote is sure. */
void firstBeatRule (Grid& grid, bool decided);

/** Where the music starts, in seconds: the first loud sample of the first loud 10 ms block. */
double musicStart (const std::vector<float>& mono, double sampleRate);

/** Adds beats before the first, back to where the music starts. */
void headCarryBack (Grid& grid, const std::vector<float>& mono, double sampleRate);

} // namespace tc::detail
