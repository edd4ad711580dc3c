/*
 * Checks a grid against the length of its audio file, one rule after another, and returns the text
 * of the first rule that fails, so a grid with several problems reports one. The duration is
 * tested first because the later range checks compare with it.
 */
#include "writers/GridCheck.h"

#include <cmath>

namespace tc
{

juce::String gridProblem (const Grid& grid, double duration)
{
    using namespace writers::detail;
    if (! std::isfinite (duration) || duration < 0.0)
        return "the file's length is unknown";

    const auto& beats = grid.beats;
    for (size_t i = 0; i < beats.size(); ++i)
    {
        // Equal beats fail as well: 1.0, 1.5, 1.5 stops at the third.
        if (! std::isfinite (beats[i]) || (i > 0 && ! (beats[i] > beats[i - 1])))
            return "the beats are not finite times in rising order";
        if (beats[i] < -beyondTheFile || beats[i] > duration + beyondTheFile)
            return "a beat lies outside the file";
    }

    const auto n = (int) beats.size();
    // A grid without beats skips this test, whatever its 1 is.
    if (n > 0 && (grid.one < 0 || grid.one >= n))
        return "the 1 is not one of the beats";
    if (grid.meter() != 3 && grid.meter() != 4)
        return "the meter is neither 3 nor 4";
    for (const auto s : grid.setOnes)
        if (s < 0 || s > n)
            return "a set 1 is not one of the beats";
    if (! std::isfinite (grid.firstWord) || grid.firstWord < -beyondTheFile || grid.firstWord > duration + beyondTheFile)
        return "the first word lies outside the file";
    // Written as a negated range so that a NaN tempo fails too.
    if (grid.kind != Grid::speech && ! (grid.tempo >= lowestTempo && grid.tempo <= highestTempo))
        return "the tempo is outside 20 to 999 BPM";
    return {};
}

} // namespace tc
