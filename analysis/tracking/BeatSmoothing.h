#pragma once

#include <string>
#include <vector>

namespace tc::detail
{
class Attacks;
} // namespace tc::detail

/* Beat smoothing and straight edges: small wobbles taken out where the attacks follow a
   slowly drifting tempo, and weak intros or outros laid straight. Pure; any thread. */
namespace tc
{

/** Moves beats onto a slowly drifting tempo line when the attacks follow it within 4 ms;
    the same length as the input. */
std::vector<double> smoothBeats (const std::vector<double>& beats, const detail::Attacks& attacks,
                                 std::vector<std::string>* notes);

/** Replaces a weak intro or outro that wandered off the tempo next to it by a straight
    continuation of that tempo. smoothed: smoothBeats changed beats just before. */
std::vector<double> straightEdges (const std::vector<double>& beats, const std::vector<float>& beatLogits,
                                   std::vector<std::string>* notes, bool smoothed);

} // namespace tc
