#include "analysis/tracking/FullTrack.h"

#include "analysis/tracking/AttackAlignment.h"
#include "analysis/tracking/Attacks.h"
#include "analysis/tracking/BarPlacement.h"
#include "analysis/tracking/BeatFollowing.h"
#include "analysis/tracking/BeatSmoothing.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/Meter.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/PhaseMending.h"
#include "analysis/tracking/Recount.h"
#include "analysis/tracking/StretchesToCheck.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
// Fewer than 8 peaks or beats are no beat to follow or to keep.
constexpr size_t minPeaks = 8, minBeats = 8;
// The follower lets its period drift 20 % from the median gap.
constexpr double followTolerance = 0.2;
// Each stage needs room for the steady stretches it compares: the carry 48 beats, the
// recount 36, the phase mending 40.
constexpr size_t minCarryBeats = 48, minRecountBeats = 36, minMendBeats = 40;
// No listener taps slower than this: a few stray peaks seconds apart (a low voice
// speaking) are no beat, however evenly the follower fills the gaps between them.
constexpr double slowestTempo = 30.0;
} // namespace

Grid trackFull (const detail::Attacks& attacks, const Frames& frames)
{
    using namespace detail;

    Grid grid;
    grid.kind = Grid::fullTrack;
    auto& notes = grid.notes;
    auto& beats = grid.beats;

    // 1. Follow the model's peaks.
    const auto peaks = pickPeaks (frames.beat);
    beats = peaks.size() < minPeaks ? peaks : follow (peaks, frames.beat, notes, followTolerance);

    // 2. Carry the main grid through stray stretches.
    if (beats.size() >= minCarryBeats)
        beats = carryMainGrid (beats, attacks, notes);

    if (attacks.stopRequested())
        return stoppedGrid (std::move (grid));

    // 3. Recount between steady sides.
    Spans spans;
    if (beats.size() >= minRecountBeats)
        beats = recountSteadySides (beats, { peaks, frames.beat, frames.downbeat, meterOf (beats, frames.downbeat, nullptr) },
                                    spans, notes);

    if (attacks.stopRequested())
        return stoppedGrid (std::move (grid));

    // 4. Phase mending both ways, unless the track's clock vetoes it.
    if (beats.size() >= minMendBeats && peaks.size() >= minPeaks)
    {
        std::vector<std::string> mendNotes;
        const auto mended = mendBothWays (
            beats, { peaks, frames.beat, frames.downbeat, meterOf (beats, frames.downbeat, nullptr) }, spans, mendNotes);
        beats = clockVeto (beats, mended, attacks, mendNotes, notes);
    }

    if (attacks.stopRequested())
        return stoppedGrid (std::move (grid));

    // 5. Onto the attacks, with the machine-timing test.
    const auto path = onTheAttacks (beats, attacks, notes);
    beats = path.beats;
    grid.straightStretches = path.pieces;
    grid.machineTimed = path.pieces > 0;

    if (attacks.stopRequested())
        return stoppedGrid (std::move (grid));

    // 6. Smooth and straighten, or take the machine's line.
    int headCount = 0;
    if (! grid.machineTimed)
    {
        const auto before = beats;
        beats = smoothBeats (beats, attacks, &notes);
        const bool smoothed = beats != before;
        beats = straightEdges (beats, frames.beat, &notes, smoothed);
        if (! path.text.empty())
            notes.push_back ("a marker per beat (" + path.text + ")");
    }
    else
    {
        beats = path.line;
        if (path.oneLine && beats.size() >= 2 && beats[1] > beats[0])
            notes.push_back (printfText ("machine-timed: one straight line through the attacks (%.3f BPM)",
                                     60.0 / (beats[1] - beats[0])));
        else
            notes.push_back (printfText ("machine-timed: %d straight stretches through the attacks", grid.straightStretches));
        grid.straightStretches += pastedHead (beats, attacks, &notes, &headCount);
    }

    if (attacks.stopRequested())
        return stoppedGrid (std::move (grid));

    // 7. Early end.
    const double tempo = beats.size() < minBeats ? 0.0 : beatsTempo (beats, headCount);
    if (beats.size() >= minBeats && tempo < slowestTempo)
        notes.push_back (printfText ("beats %.1f s apart are no beat (%.1f BPM)", tempo > 0.0 ? 60.0 / tempo : 0.0, tempo));
    if (tempo < slowestTempo)
    {
        notes.push_back ("too few beats found");
        grid.steady = false;
        beats.clear();
        return grid;
    }

    // 8. Meter, the 1 and tempo.
    grid.beatsPerBar = meterOf (beats, frames.downbeat, &notes);
    voteTheOne (grid, frames.downbeat);
    grid.headBeats = headCount;
    grid.tempo = tempo;
    notes.push_back (printfText ("bar vote %.0f%% for the chosen 1", grid.oneShare * 100.0));

    // 9. Bar placement on a machine's clock; the tempo stays as fitted.
    if (grid.machineTimed)
    {
        const bool decided = grid.beatsPerBar == 4
                             && halfBarMove (grid, attacks.mono(), attacks.sampleRate(),
                                             [&attacks] { return attacks.stopRequested(); });
        if (attacks.stopRequested())
            return stoppedGrid (std::move (grid));
        firstBeatRule (grid, decided);
        headCarryBack (grid, attacks.mono(), attacks.sampleRate());
    }

    if (attacks.stopRequested())
        return stoppedGrid (std::move (grid));

    // 10. Stretches to check.
    grid.checks = grid.machineTimed ? machineChecks (beats, grid.beatsPerBar)
                                    : ordinaryChecks (beats, grid.beatsPerBar, frames.beat);
    noteChecks (grid);
    return grid;
}

} // namespace tc
