#pragma once

#include <utility>
#include <vector>

namespace tc
{

/** The two curves the vocal tracker listens to. */
struct Curves
{
    std::vector<double> model; // logistic of the beat logits, 50 per second (value i at i / 50 s)
    std::vector<double> onset; // onset curve of the audio, 100 per second (value i at i / 100 s)
};

/** How strongly a curve repeats at the beat lags of each tempo: the normalised
    autocorrelation read at one beat + half of two and four beats + a quarter of half a
    beat. One score per entry of bpms; all 0 for an empty curve. Pure; any thread. */
std::vector<double> comb (const std::vector<double>& curve, double framesPerSecond, const std::vector<double>& bpms);

/** The best few tempi (50 ... 199.95 BPM) of both curves together: at most six
    (bpm, score) pairs, best first. Pure; any thread. */
std::vector<std::pair<double, double>> tempoCandidates (const Curves& curves);

/** Where fitGrid searches: tempoSteps tempi evenly across bpm * (1 +- tolerance), each
    at phaseSteps phases across one period (fewer than 1 step counts as 1). */
struct GridSearch
{
    double bpm = 0.0;
    double tolerance = 0.0;
    int tempoSteps = 1;
    int phaseSteps = 1;
};

/** The constant grid of the search that best covers both curves over duration seconds.
    Returns (period, phase) in seconds; (0, 0) for a tempo that is not positive. Pure; any
    thread. */
std::pair<double, double> fitGrid (const Curves& curves, double duration, const GridSearch& search);

/** How strongly a downbeat curve (50 per second) repeats every bar and every two bars of
    four beats at bpm: about 1 for an exact repeat, 0 for under 4 s of curve, a flat curve,
    a tempo that is not positive, or a two-bar lag longer than the curve. Pure; any thread. */
double barRepeat (const std::vector<double>& curve, double bpm);

} // namespace tc

namespace tc::detail
{

/** A curve at rate values per second read at time t by linear interpolation, held at its
    ends; 0 for an empty curve. */
double curveAt (const std::vector<double>& curve, double rate, double t) noexcept;

} // namespace tc::detail
