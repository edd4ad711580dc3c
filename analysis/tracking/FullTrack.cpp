#include "analysis/tracking/FullTrack.h"

#include "analysis/tracking/AttackAlignment.h"
#include "analysis/tracking/Format.h"
#include "analysis/tracking/FullTrackDetail.h"
#include "analysis/tracking/Meter.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace detail
{

double peakStrength (double t, const std::vector<float>& logits)
{
    double value = 0.0;
    if (! logits.empty())
    {
        const double f = 50.0 * t;
        const auto last = (double) (logits.size() - 1);
        if (! (f > 0.0))
            value = logits.front();
        else if (f >= last)
            value = logits.back();
        else
        {
            const auto i = (size_t) f;
            const double w = f - (double) i;
            value = (1.0 - w) * logits[i] + w * logits[i + 1];
        }
    }
    return 1.0 / (1.0 + std::exp (-value));
}

std::vector<double> peakStrengths (const std::vector<double>& peaks, const std::vector<float>& logits)
{
    std::vector<double> result;
    result.reserve (peaks.size());
    for (auto t : peaks)
        result.push_back (peakStrength (t, logits));
    return result;
}

std::vector<double> downbeatStrengths (const std::vector<double>& beats, const std::vector<float>& downbeatLogits)
{
    std::vector<double> result;
    result.reserve (beats.size());
    for (auto t : beats)
        result.push_back (std::max (downbeatStrength (t, downbeatLogits), 0.0));
    return result;
}

int nearestPeak (const std::vector<double>& peaks, double t)
{
    if (peaks.empty())
        return -1;
    const auto after = std::lower_bound (peaks.begin(), peaks.end(), t);
    if (after == peaks.begin())
        return 0;
    if (after == peaks.end())
        return (int) peaks.size() - 1;
    const auto before = after - 1;
    return (int) ((t - *before <= *after - t ? before : after) - peaks.begin());
}

double medianOfRange (const std::vector<double>& values, int lo, int hi)
{
    lo = std::max (lo, 0);
    hi = std::min (hi, (int) values.size() - 1);
    if (lo > hi)
        return 0.0;
    return median (std::vector<double> (values.begin() + lo, values.begin() + hi + 1));
}

} // namespace detail

Grid trackFull (const std::vector<float>& mono, double sampleRate, const Frames& frames)
{
    using namespace detail;

    Grid grid;
    grid.kind = Grid::fullTrack;
    auto& notes = grid.notes;
    auto& beats = grid.beats;

    // 1. Follow the model's peaks.
    const auto peaks = pickPeaks (frames.beat);
    beats = peaks.size() < 8 ? peaks : follow (peaks, frames.beat, notes, 0.2);

    // 2. Carry the main grid through stray stretches.
    if (beats.size() >= 48)
        beats = carryMainGrid (beats, mono, sampleRate, notes);

    // 3. Recount between steady sides.
    Spans spans;
    if (beats.size() >= 36)
        beats = recountSteadySides (beats, peaks, frames.downbeat, meterOf (beats, frames.downbeat, nullptr), spans,
                                    notes);

    // 4. Phase mending both ways, unless the track's clock vetoes it.
    if (beats.size() >= 40 && peaks.size() >= 8)
    {
        std::vector<std::string> mendNotes;
        const auto mended = mendBothWays (beats, peaks, frames.beat, frames.downbeat,
                                          meterOf (beats, frames.downbeat, nullptr), spans, mendNotes);
        beats = clockVeto (beats, mended, mono, sampleRate, mendNotes, notes);
    }

    // 5. Onto the attacks, with the machine-timing test.
    const auto path = onTheAttacks (beats, mono, sampleRate, notes);
    beats = path.beats;
    grid.straightStretches = path.pieces;
    grid.machineTimed = path.pieces > 0;

    // 6. Smooth and straighten, or take the machine's line.
    int headCount = 0;
    if (! grid.machineTimed)
    {
        const auto before = beats;
        beats = smoothBeats (beats, mono, sampleRate, &notes);
        const bool smoothed = beats != before;
        beats = straightEdges (beats, frames.beat, &notes, smoothed);
        if (! path.text.empty())
            notes.push_back ("a marker per beat (" + path.text + ")");
    }
    else
    {
        beats = path.line;
        if (path.oneLine && beats.size() >= 2 && beats[1] > beats[0])
            notes.push_back (format ("machine-timed: one straight line through the attacks (%.3f BPM)",
                                     60.0 / (beats[1] - beats[0])));
        else
            notes.push_back (format ("machine-timed: %d straight stretches through the attacks", grid.straightStretches));
        grid.straightStretches += pastedHead (beats, mono, sampleRate, &notes, &headCount);
    }

    // 7. Early end.
    if (beats.size() < 8)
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
    grid.tempo = beatsTempo (beats, grid.headBeats);
    notes.push_back (format ("bar vote %.0f%% for the chosen 1", grid.oneShare * 100.0));

    // 9. Bar placement on a machine's clock; the tempo stays as fitted.
    if (grid.machineTimed)
    {
        const bool decided = grid.beatsPerBar == 4 && halfBarMove (grid, mono, sampleRate);
        firstBeatRule (grid, decided);
        headCarryBack (grid, mono, sampleRate);
    }

    // 10. Stretches to check.
    grid.checks = grid.machineTimed ? machineChecks (beats, grid.beatsPerBar)
                                    : ordinaryChecks (beats, grid.beatsPerBar, frames.beat);
    noteChecks (grid);
    return grid;
}

} // namespace tc
