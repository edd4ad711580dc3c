#pragma once

#include <cstdint>
#include <vector>

/* Synthetic material for the tracking tests: click tracks, beat lists of the usual kinds
   of performance, and model logit curves with bumps where the beats are. Everything is
   deterministic: randomness comes from Random with a fixed seed, never from <random>'s
   distributions (which differ between standard libraries). */
namespace tc::synthetic
{

/** splitmix64 with our own uniform and Gaussian, the same numbers on every platform. */
class Random
{
public:
    explicit Random (uint64_t seed) noexcept : state (seed) {}

    uint64_t next() noexcept;
    /** Uniform in [0, 1). */
    double uniform() noexcept;
    double uniform (double lo, double hi) noexcept { return lo + (hi - lo) * uniform(); }
    /** Standard normal (Box-Muller). */
    double gaussian() noexcept;

private:
    uint64_t state;
};

struct ClickOptions
{
    double sampleRate = 44100.0;
    double seconds = 0.0;        // length; 0 means one second past the last click
    double clickGain = 0.8;      // peak of a click: a short decaying noise burst
    double lowEnd = 0.0;         // peak of a 55 Hz thump under each click (a kick)
    double noise = 0.0;          // RMS of white noise over the whole track
    uint64_t seed = 1;
};

/** A mono click track with clicks starting at the given times (seconds). gains, when not
    empty, scale click i (accents); a missing gain is 1. */
std::vector<float> clicks (const std::vector<double>& times, const ClickOptions& options,
                           const std::vector<float>& gains = {});

/** Full-scale clicks over quiet noise (RMS 0.002): what most tracking tests listen to. */
std::vector<float> quietClicks (const std::vector<double>& times, double sampleRate, double seconds = 0.0);

/** White noise of the given RMS. */
std::vector<float> noise (double seconds, double sampleRate, double rms, uint64_t seed);

/** Beats of an exact machine loop: count beats at bpm from start. */
std::vector<double> steadyBeats (double bpm, int count, double start);

/** A machine that changes tempo once: firstCount beats at bpm1, then the rest at bpm2. */
std::vector<double> tempoStep (double bpm1, int firstCount, double bpm2, int secondCount, double start);

/** A live drummer: the beat period takes a random walk (relative steps of walk per beat,
    pulled back towards bpm) and every hit is off by Gaussian jitter of the given size. */
std::vector<double> liveDrummer (double bpm, int count, double start, double jitterSeconds, double walk,
                                 uint64_t seed);

/** Every time moved by offset seconds (a model that hears the beat late or early). */
std::vector<double> shifted (std::vector<double> times, double offset);

/** Frames at 50 per second covering seconds. */
int framesFor (double seconds);

/** A logit curve of frameCount frames at base, with a Gaussian bump rising to heights[i]
    at each time (a shorter list repeats its last height); bumps combine by maximum. */
std::vector<float> logitBumps (const std::vector<double>& times, const std::vector<double>& heights, int frameCount,
                               double base = -6.0, double widthFrames = 1.0);

/** A downbeat curve: strong bumps on every beatsPerBar-th beat from beat first, weak ones on
    the other beats. */
std::vector<float> downbeatCurve (const std::vector<double>& beats, int beatsPerBar, int first, int frameCount,
                                  double strong = 4.0, double weak = -4.0);

/** A click track (quiet noise under it) and model beats that wander up to +-wander seconds
    around the clicks, snapped onto them within 15 ms as the attack alignment does. */
struct SnappedClicks
{
    std::vector<float> audio;
    std::vector<double> beats;
    std::vector<bool> flags;
};

SnappedClicks snappedClicks (const std::vector<double>& clickTimes, double sampleRate, double wander = 0.006,
                             uint64_t seed = 5);

/** The largest |a[i] - b[i]|; infinity when the lists differ in length, so a list that
    lost or gained beats never passes a closeness check. */
double largestGap (const std::vector<double>& a, const std::vector<double>& b);

} // namespace tc::synthetic
