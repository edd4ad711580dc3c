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

/** The constant grid within bpm * (1 +- tolerance) that best covers both curves, by an
    exhaustive search over tempoSteps tempi and phaseSteps phases. Returns (period, phase)
    in seconds; (0, 0) for a tempo that is not positive. Pure; any thread. */
std::pair<double, double> fitGrid (const Curves& curves, double duration, double bpm, double tolerance,
                                   int tempoSteps, int phaseSteps);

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
