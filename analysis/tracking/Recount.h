#pragma once

#include "analysis/tracking/PhaseMending.h"

#include <string>
#include <vector>

/* Recounting between steady sides, and the phase mending around it. Pure; any thread. */
namespace tc::detail
{

class Attacks;

/** What the model says, as the recount and the phase mending read it. */
struct ModelBeats
{
    const std::vector<double>& peaks;         // the model's beat peaks, seconds, ascending
    const std::vector<float>& beatLogits;     // 50 per second
    const std::vector<float>& downbeatLogits; // 50 per second
    int beatsPerBar = 4;
};

/** Spreads stretches of uneven intervals evenly when both steady sides and the model's 1s
    agree on a count one away from the current one. Appends spans and notes. */
std::vector<double> recountSteadySides (const std::vector<double>& beats, const ModelBeats& model, Spans& spans,
                                        std::vector<std::string>& notes);

/** Phase mending forward, then backward on mirrored inputs; spans already recounted are
    left alone. Mending notes go to mendNotes. */
std::vector<double> mendBothWays (const std::vector<double>& beats, const ModelBeats& model, Spans& spans,
                                  std::vector<std::string>& mendNotes);

/** The mended beats unless the track runs on a clock (the attacks of the unmended beats
    decide); the mending notes go to notes either way, marked when unused. */
std::vector<double> clockVeto (const std::vector<double>& before, const std::vector<double>& mended,
                               const Attacks& attacks, const std::vector<std::string>& mendNotes,
                               std::vector<std::string>& notes);

} // namespace tc::detail
