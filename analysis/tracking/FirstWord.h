#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tc
{

/** Where a voice comes in. */
struct VoiceStarts
{
    std::vector<double> starts; // phrase starts, seconds, ascending
    double firstWord = 0.0;     // seconds; 0 without a phrase start
};

/** The phrase starts (the voice coming in after at least one beat period of quiet) and the
    first word of a mono signal at 8000 Hz. period is the grid's beat period in seconds.
    A breath or noise before the first word is passed over when the word rises clearly above
    it. Pure; any thread. */
VoiceStarts findFirstWord (const std::vector<float>& x8, double period);

/** Per-frame measures (10 ms frames: frame k is centred on sample 80k) of an 8 kHz signal
    through an 80 Hz high-pass, evaluated lazily and cached. The filter runs forward once
    from start, keeping a checkpoint every 40 samples, so any window's energy costs at most
    40 samples of refiltering. Every window measured must begin at or after start. Levels
    are in dB against reference. Not thread-safe; the caller owns samples and keeps them
    alive and unchanged. */
class FirstWordFrames
{
public:
    struct Mark
    {
        double energy = 0.0;
        std::array<double, 8> state {};
    };

    FirstWordFrames (const std::vector<float>& samples, int64_t first, double reference);

    FirstWordFrames (const FirstWordFrames&) = delete;
    FirstWordFrames& operator= (const FirstWordFrames&) = delete;

    /** Filters on up to sample target (exclusive, clamped to the signal). */
    void filterTo (int64_t target);

    /** Energy of the filtered signal from start up to sample s (exclusive). */
    double sumTo (int64_t s) const;

    /** Energy of the filtered samples [lo, hi). */
    double windowEnergy (int64_t lo, int64_t hi);

    /** Level of the 50 ms around frame k. */
    double level (int64_t k);

    /** Level of the three quietest 10 ms slices of those 50 ms: a click does not raise it. */
    double guard (int64_t k);

    /** Pitch strength (about 80 to 500 Hz) of the 50 ms around frame k, 0 ... 1. */
    double voicing (int64_t k);

    /** voicing (k) >= 0.6. */
    bool voiced (int64_t k) { return voicing (k) >= 0.6; }

    const std::vector<float>& samples;
    const int64_t n;
    const int64_t frameCount;
    const int64_t first;
    const double reference;
    const int64_t start;

private:
    using State = std::array<double, 8>;

    /** One sample through the four sections; updates state and returns the output. */
    static double filter (double x, State& state) noexcept;

    double* cached (std::vector<double>& cache, int64_t k);

    int64_t position;
    State state {};
    double energy = 0.0;
    std::vector<Mark> marks;
    std::vector<double> levelCache, guardCache, voicingCache;
};

} // namespace tc
