#pragma once

#include <string>
#include <vector>

namespace tc::detail
{
class Attacks;
} // namespace tc::detail

/* Moving the model's beats onto the audible attacks: a constant lag is measured and taken
   out, machine timing is tested, and on a track without a clock a straight line through
   the attacks is carried across stretches where the beat was lost. Pure functions of their
   arguments (a second call with the same inputs gives the same result); any thread. */
namespace tc::detail
{

/** What onTheAttacks found. */
struct AttackPath
{
    std::vector<double> beats;  // the beats moved onto the attacks, ascending
    std::vector<double> line;   // the straight line or pieces; meaningful only when pieces > 0
    std::vector<bool> snapped;  // per entry of beats: the last snap moved it onto an attack
    int pieces = 0;             // straight stretches of a machine's clock; 0 means none
    bool oneLine = false;       // one line held through the whole track
    bool carried = false;       // the line through the attacks was carried across a lost stretch
    std::string text;           // why the track is not machine-timed, or the exact-lag text
};

/** One stretch of beats [from, to) replaced by new times. */
struct Mend
{
    int from = 0;
    int to = 0;
    std::vector<double> times;
};

/** Aligns beats with the track's attacks and tests for a machine's clock. Appends its
    notes to notes. */
AttackPath onTheAttacks (const std::vector<double>& beats, const Attacks& attacks, std::vector<std::string>& notes);

/** Carries a straight line through the attacks across stretches where the beats left it,
    unless the old beats clearly hit more attacks. Rewrites beats and snapped (new beats
    have their flag clear) and returns the stretches it replaced, in order. Needs at least
    64 beats, one flag per beat and 32 snapped beats; otherwise changes nothing. */
std::vector<Mend> mendSlips (std::vector<double>& beats, std::vector<bool>& snapped, const Attacks& attacks);

/** How many quarter-beat positions of times (each interval split in four, the last one
    repeated) lie on attacks. 0 for fewer than 2 times. */
int gridHits (const std::vector<double>& times, const Attacks& attacks);

} // namespace tc::detail
