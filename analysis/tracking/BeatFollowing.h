#pragma once

#include <string>
#include <vector>

/* Beat following and the main-grid carry: walking the model's peaks one period at a time,
   and laying stray-tempo stretches back on the main grid. Pure; any thread. */
namespace tc::detail
{

class Attacks;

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
std::vector<double> carryMainGrid (std::vector<double> beats, const Attacks& attacks, std::vector<std::string>& notes);

} // namespace tc::detail
