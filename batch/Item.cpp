/*
 * Decides which batch tracks can be used, trims an analysis for storage and carries a track's
 * edits over to a fresh analysis. The three tests build on one another: the waltz test asks the
 * track test, which asks the analysis test, so a stricter rule at the bottom tightens them all.
 */
#include "batch/Item.h"

#include <cmath>
#include <vector>

namespace tc::batch
{

bool usable (const Analysis& analysis) noexcept
{
    return analysis.error.isEmpty() && analysis.grid.beats.size() >= 2;
}

bool usableTrack (const Item& item) noexcept
{
    return item.state == Item::warped && usable (item.analysis);
}

bool isWaltz (const Item& item) noexcept
{
    return usableTrack (item) && item.analysis.grid.kind != Grid::speech && item.analysis.grid.beatsPerBar == 3;
}

void dropBulk (Analysis& analysis) noexcept
{
    // Swapping with empty vectors gives the memory back; clear() would keep it.
    std::vector<float>().swap (analysis.mono);
    std::vector<float>().swap (analysis.frames.beat);
    std::vector<float>().swap (analysis.frames.downbeat);
}

bool takeEdits (const Grid& held, Grid& fresh)
{
    // The fields below include beat indices, which mean the same beat only in a grid of equal
    // length.
    if (held.beats.size() != fresh.beats.size())
        return false;

    fresh.beatsPerBar = held.beatsPerBar;
    fresh.one = held.one;
    fresh.otherOne = held.otherOne;
    fresh.oneShare = held.oneShare;
    fresh.oneRatio = held.oneRatio;
    fresh.otherShare = held.otherShare;
    fresh.otherRatio = held.otherRatio;
    fresh.setOnes = held.setOnes;

    // Moved markers only come back onto the analysis they were moved from.
    bool sameAnalysis = held.analysedBeats.size() == fresh.beats.size();
    // With snapshots of unequal length the flag starts false, so the loop never indexes
    // held.analysedBeats out of range.
    for (size_t i = 0; sameAnalysis && i < fresh.beats.size(); ++i)
        sameAnalysis = std::abs (held.analysedBeats[i] - fresh.beats[i]) <= 1e-6;
    if (sameAnalysis)
    {
        // Comes after the comparison, which needs the fresh positions this overwrites.
        fresh.beats = held.beats;
        fresh.analysedBeats = held.analysedBeats;
        fresh.analysedChecks = held.analysedChecks;
        fresh.analysedTempo = held.analysedTempo;
        fresh.checks = held.checks;
        fresh.tempo = held.tempo;
    }
    return true;
}

} // namespace tc::batch
