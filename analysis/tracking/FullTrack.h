#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

namespace tc
{

/** The beat grid of an ordinary piece of music: beats, meter, the 1, tempo, the
    machine-timed flags, the stretches to check and the explanation notes. Always kind
    fullTrack; with fewer than 8 beats the grid is empty and not steady. mono is the whole
    track at sampleRate; frames are the model's logits. Pure; any thread. */
Grid trackFull (const std::vector<float>& mono, double sampleRate, const Frames& frames);

/** Moves beats onto a slowly drifting tempo line when the attacks follow it within 4 ms;
    the same length as the input. */
std::vector<double> smoothBeats (const std::vector<double>& beats, const std::vector<float>& mono, double sampleRate,
                                 std::vector<std::string>* notes);

/** Replaces a weak intro or outro that wandered off the tempo next to it by a straight
    continuation of that tempo. smoothed: smoothBeats changed beats just before. */
std::vector<double> straightEdges (const std::vector<double>& beats, const std::vector<float>& beatLogits,
                                   std::vector<std::string>* notes, bool smoothed);

/** Shifts leading pieces of a machine-timed track whose attacks sit at their own fixed
    offset. Returns the pieces shifted; *count gets the beats shifted (0 when none). */
int pastedHead (std::vector<double>& beats, const std::vector<float>& mono, double sampleRate,
                std::vector<std::string>* notes, int* count);

/** Beat indices where the biggest arrangement changes start, biggest first, at most 12. */
std::vector<int> sectionScores (const std::vector<double>& beats, const std::vector<float>& mono, double sampleRate);

} // namespace tc
