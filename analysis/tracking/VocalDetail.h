#pragma once

#include "analysis/tracking/TempoCandidates.h"

#include <utility>
#include <vector>

/* The steps of the vocal tracker, reachable by the tests. Pure; any thread. */
namespace tc::detail
{

/** A tempo doubled or halved into [90, 180); values that are not positive or not finite
    stay as they are. */
double fold (double bpm) noexcept;

/** Mean of model (b) - model (b + period / 2) over the beats: how much more the model
    hears on the beats than between them. 0 without beats or without a model curve. */
double pulseContrast (const std::vector<double>& model, const std::vector<double>& beats, double period);

/** The tempi the tracker tries for a list of candidates (best first): the first four,
    then half, 2/3, 3/4, 4/3, 3/2 and double the best, rounded to 0.01 BPM, each once,
    only those within 55 ... 190 BPM. */
std::vector<double> tempiToTry (const std::vector<std::pair<double, double>>& candidates);

/** Refines a grid (period, phase) on the model's beat peaks, in up to three passes of a
    least-squares line through the peaks within 60 ms of a grid point. A pass needs more
    than 15 such peaks, and its period is kept only when it is positive and within 3 % of
    the grid's; otherwise the grid stays as it is. */
std::pair<double, double> refineOnPeaks (const std::vector<double>& peaks, double period, double phase);

/** Share (0 ... 1) of the 32-beat stretches (every 16 beats) whose best alignment with the
    curves lies within max (8 % of a period, 30 ms) of the grid. 0 without beats. */
double stretchesOnGrid (const Curves& curves, const std::vector<double>& beats, double period);

/** Whether a constant grid holds: steady with a clear pulse contrast (0.04) or with most
    stretches (60 %) on it; loose when steady on neither a strong contrast (0.08) nor those
    stretches. */
struct Verdict
{
    bool steady = false;
    bool loose = false;
};

Verdict judgeGrid (double contrast, double share) noexcept;

/** Fractional index of a time among ascending beats: interpolated between the beat before
    and the first beat later; a time on or past the last beat gets the last index. */
double fractionalBeat (const std::vector<double>& beats, double t);

/** The vote for the 1 of a four-beat bar: half from the downbeat sums per bar position,
    half from the phrase starts near each position (from one beat before it to three
    quarters of a beat after). Only starts within the beats take part. */
struct OneVote
{
    int one = 0;
    double share = 0.0;
    double ratio = 9.9;
};

OneVote voteVocalOne (const std::vector<double>& beats, const std::vector<double>& barSums,
                      const std::vector<double>& starts);

} // namespace tc::detail
