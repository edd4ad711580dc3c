/*
 * Tells bars of 3 from bars of 4 by the model's downbeat logits, finds the bar position of the 1,
 * and sums up the stretches to check in a note. meterOf compares how the downbeat strength repeats
 * at different lags. voteTheOne reads the meter from the grid and noteChecks reads its checks, so
 * both must be filled in beforehand.
 */
#include "analysis/tracking/Meter.h"

#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <functional>

namespace tc
{
namespace
{
constexpr size_t minBeatsForThree = 48;
// Bars of 3 when the model's 1s repeat every 3 and 6 beats clearly more (by 0.5) than
// every 4 and 8, and every 3 beats on their own (0.3).
constexpr double threeLead = 0.5, minThreeRepeat = 0.3;
// The ratio of a vote with no runner-up.
constexpr double noRunnerUp = 9.9;

// Autocorrelation of the centred strengths at a lag, over all pairs that fit.
double correlationAt (const std::vector<double>& x, size_t lag, double energy)
{
    double sum = 0.0;
    // The sum is divided by the energy of the whole list, not by the number of pairs, so longer
    // lags, with fewer pairs, come out slightly smaller.
    for (size_t i = 0; i + lag < x.size(); ++i)
        sum += x[i] * x[i + lag];
    return sum / energy;
}

// The first position with the largest score: on a tie the lowest position wins.
int bestPosition (const std::vector<double>& scores)
{
    int best = 0;
    for (size_t i = 1; i < scores.size(); ++i)
        if (scores[i] > scores[(size_t) best])
            best = (int) i;
    return best;
}
} // namespace

int meterOf (const std::vector<double>& beats, const std::vector<float>& downbeatLogits,
             std::vector<std::string>* notes)
{
    if (beats.size() < minBeatsForThree)
        return 4;

    std::vector<double> x;
    x.reserve (beats.size());
    double mean = 0.0;
    for (const double t : beats)
    {
        x.push_back (detail::downbeatStrength (t, downbeatLogits));
        mean += x.back();
    }
    mean /= (double) x.size();

    // The tiny start value keeps the division defined when all strengths are equal; the
    // correlations are then 0 and the meter is 4.
    double energy = 1e-12;
    for (auto& v : x)
    {
        v -= mean;
        energy += v * v;
    }

    // A strong 1 on every third beat gives about 1 at lags 3 and 6 and about -0.5 at 4 and 8, so
    // roughly 2 against -1.
    const double threes = correlationAt (x, 3, energy) + correlationAt (x, 6, energy);
    const double fours = correlationAt (x, 4, energy) + correlationAt (x, 8, energy);

    if (threes > fours + threeLead && correlationAt (x, 3, energy) > minThreeRepeat)
    {
        if (notes != nullptr)
            notes->push_back (printfText (
                "bars of 3 (3/4): the model's 1s repeat every 3 beats (%+.2f against %+.2f for 4)", threes, fours));
        return 3;
    }
    return 4;
}

} // namespace tc

namespace tc::detail
{

void voteTheOne (Grid& grid, const std::vector<float>& downbeatLogits)
{
    const int meter = grid.meter();
    const std::vector<double> s = barScores (grid.beats, downbeatLogits, meter);
    const int best = bestPosition (s);

    double sum = 0.0;
    for (const double v : s)
        sum += v;
    // Keeps the share defined when all scores are 0.
    sum = std::max (sum, 1e-9);

    std::vector<double> sorted = s;
    std::sort (sorted.begin(), sorted.end(), std::greater<>());

    // Scores of 6, 1, 2 and 1 give position 0, a share of 0.6 and a ratio of 3.
    grid.oneShare = s[(size_t) best] / sum;
    grid.oneRatio = sorted.size() > 1 && sorted[1] > 0.0 ? sorted[0] / sorted[1] : noRunnerUp;
    grid.one = best;

    // A vote under the other meter, kept so that a switch has a 1 at hand.
    const std::vector<double> other = barScores (grid.beats, downbeatLogits, meter == 4 ? 3 : 4);
    grid.otherOne = other.size() < 2 ? 0 : bestPosition (other);
}

void noteChecks (Grid& grid)
{
    if (grid.checks.empty())
        return;

    constexpr size_t listed = 6;
    std::vector<std::pair<double, double>> spans;
    for (const auto& check : grid.checks)
        spans.emplace_back (check.from, check.to);
    const std::string list = spanList (spans, listed);

    // The dots appear from the seventh stretch on, as the list stops at six.
    grid.notes.push_back (printfText ("%d stretch(es) to check by ear: %s%s", (int) grid.checks.size(), list.c_str(),
                                  grid.checks.size() > listed ? " ..." : ""));
}

} // namespace tc::detail
