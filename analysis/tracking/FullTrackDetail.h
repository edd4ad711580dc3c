#pragma once

#include "analysis/tracking/Grid.h"

#include <string>
#include <utility>
#include <vector>

/* The stages of the full-track tracker, reachable by the tests. Pure functions over beat
   times (seconds, ascending), model logits (50 frames per second) and mono audio; any
   thread. Notes are appended to the list given. */
namespace tc::detail
{

using Spans = std::vector<std::pair<double, double>>;

//==============================================================================
// Shared measures

/** The logistic of the logit curve read at the fractional frame 50 t by linear
    interpolation, held at the ends; the logistic of 0 without frames. */
double peakStrength (double t, const std::vector<float>& logits);

/** peakStrength of every peak. */
std::vector<double> peakStrengths (const std::vector<double>& peaks, const std::vector<float>& logits);

/** downbeatStrength of every beat. */
std::vector<double> downbeatStrengths (const std::vector<double>& beats, const std::vector<float>& downbeatLogits);

/** Index of the peak nearest to t (the earlier on a tie), -1 without peaks. */
int nearestPeak (const std::vector<double>& peaks, double t);

/** Median of the intervals values[lo..hi] (both included, clamped to the list). */
double medianOfRange (const std::vector<double>& values, int lo, int hi);

//==============================================================================
// Phase mending

/** Robust line time = offset + period * index through beats[first..last]; a refit on the
    points within 30 ms when at least 8 are. spread is the robust spread of every point's
    residual. first > last gives period 0, offset NaN, spread 0. */
void countLine (const std::vector<double>& beats, int first, int last, double& period, double& offset,
                double& spread);

/** Bar position (0..beatsPerBar-1) with the largest summed strength over beats first..last;
    clear when the total is above 2 and the winner beats the runner-up by half again. */
int localOneOf (const std::vector<double>& strengths, int beatsPerBar, int first, int last, bool& clear);

/** Recounts stretches where the beats ran between the model's peaks, measured against the
    steady grid before them (on mirrored inputs: after them). */
std::vector<double> mendPhaseOneWay (const std::vector<double>& beats, const std::vector<double>& peaks,
                                     const std::vector<double>& peakStrengths,
                                     const std::vector<double>& downbeatStrengths, int beatsPerBar, bool backward,
                                     const std::vector<bool>& blocked, Spans& spans,
                                     std::vector<std::string>* notes);

//==============================================================================
// Beat following and main-grid carry

/** Walks from the most even stretch of peaks outward one period at a time, taking the best
    fitting peak or filling the predicted time. Needs at least 8 peaks. */
std::vector<double> follow (const std::vector<double>& peaks, const std::vector<float>& beatLogits,
                            std::vector<std::string>& notes, double tolerance);

/** One stray stretch: widened first..last, stray core coreFirst..coreLast (beat indices). */
struct Run
{
    int first = 0;
    int last = 0;
    int coreFirst = 0;
    int coreLast = 0;

    bool operator== (const Run&) const = default;
};

/** The stray stretches of a beat list, widened, with overlapping ones merged. */
std::vector<Run> strayRuns (const std::vector<double>& beats);

/** Repetition score of an onset segment over lags lo..hi (onset frames); lagAtBest gets the
    first lag of the maximum, 0 when none beats -1. */
double repetitionScore (const std::vector<double>& segment, int lo, int hi, int* lagAtBest);

/** Re-lays stray-tempo stretches on the main grid when the music there still repeats in
    the main bars and beats. */
std::vector<double> carryMainGrid (std::vector<double> beats, const std::vector<float>& mono, double sampleRate,
                                   std::vector<std::string>& notes);

//==============================================================================
// Bar placement on machine-timed tracks

/** Moves the 1 half a bar when the biggest arrangement changes fall there (4/4 only).
    True when the changes decided the 1. */
bool halfBarMove (Grid& grid, const std::vector<float>& mono, double sampleRate);

/** Same, from given change positions. */
bool halfBarMoveFrom (Grid& grid, const std::vector<int>& changes);

/** Puts the 1 on the first beat when the file starts on it, unless the vote is sure. */
void firstBeatRule (Grid& grid, bool decided);

/** Where the music starts, in seconds: the first loud sample of the first loud 10 ms block. */
double musicStart (const std::vector<float>& mono, double sampleRate);

/** Adds beats before the first, back to where the music starts. */
void headCarryBack (Grid& grid, const std::vector<float>& mono, double sampleRate);

//==============================================================================
// Stretches to check

std::vector<Grid::Check> machineChecks (const std::vector<double>& beats, int beatsPerBar);
std::vector<Grid::Check> ordinaryChecks (const std::vector<double>& beats, int beatsPerBar,
                                         const std::vector<float>& beatLogits);

//==============================================================================
// Recounting between steady sides

/** Spreads stretches of uneven intervals evenly when both steady sides and the model's 1s
    agree on a count one away from the current one. Appends spans and notes. */
std::vector<double> recountSteadySides (const std::vector<double>& beats, const std::vector<double>& peaks,
                                        const std::vector<float>& downbeatLogits, int beatsPerBar, Spans& spans,
                                        std::vector<std::string>& notes);

/** Phase mending forward, then backward on mirrored inputs; spans already recounted are
    left alone. Mending notes go to mendNotes. */
std::vector<double> mendBothWays (const std::vector<double>& beats, const std::vector<double>& peaks,
                                  const std::vector<float>& beatLogits, const std::vector<float>& downbeatLogits,
                                  int beatsPerBar, Spans& spans, std::vector<std::string>& mendNotes);

/** The mended beats unless the track runs on a clock (the attacks of the unmended beats
    decide); the mending notes go to notes either way, marked when unused. */
std::vector<double> clockVeto (const std::vector<double>& before, const std::vector<double>& mended,
                               const std::vector<float>& mono, double sampleRate,
                               const std::vector<std::string>& mendNotes, std::vector<std::string>& notes);

} // namespace tc::detail
