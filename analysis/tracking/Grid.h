#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tc
{

/** The beat model's output at 50 frames per second: one beat and one downbeat logit per
    20 ms frame, -1000 where no chunk covered the frame. Both empty when the model stage
    did not run to its end. */
struct Frames
{
    std::vector<float> beat;
    std::vector<float> downbeat;
};

/** The beat grid. A plain value: copied for every edit, passed between threads by value.
    Beat numbers count from the 1 (index - one) and may be negative or fractional. */
struct Grid
{
    enum Kind : int
    {
        fullTrack = 0,
        vocal = 1,
        speech = 2
    };

    /** A stretch to check by ear. */
    struct Check
    {
        double from = 0.0;
        double to = 0.0;
        int beats = 0;
        bool flag = false;

        bool operator== (const Check&) const = default;
    };

    /** A bar whose length differs from the meter. */
    struct OddBar
    {
        int firstBeat = 0;
        int beats = 0;

        bool operator== (const OddBar&) const = default;
    };

    int kind = fullTrack;
    std::vector<double> beats;
    int beatsPerBar = 4;
    int one = 0;
    int otherOne = 0;
    double tempo = 0.0;
    double oneShare = 1.0;
    double oneRatio = 9.9;
    double otherShare = -1.0;
    double otherRatio = 9.9;
    bool steady = true;
    bool loose = false;
    bool machineTimed = false;
    int straightStretches = 0;
    int headBeats = 0;
    double firstWord = 0.0;
    std::vector<std::string> notes;
    std::vector<Check> checks;
    std::vector<double> analysedBeats;
    std::vector<Check> analysedChecks;
    double analysedTempo = 0.0;
    std::vector<int> setOnes;

    Grid() = default;
    Grid (const Grid&) = default;
    Grid& operator= (const Grid&) = default;
    Grid (Grid&&) noexcept = default;
    Grid& operator= (Grid&&) noexcept = default;

    /** Bar and beat within the bar (both from 0) of a beat number, with the 1s the user
        set restarting the count. long long is juce::int64. */
    std::pair<long long, long long> barAndBeat (long long beat) const;

    /** The bars of unusual length that the set 1s make, in beat order. */
    std::vector<OddBar> oddBars() const;

    /** Seconds at a fractional beat number, extrapolating with the end intervals; NaN for a
        NaN beat. */
    double timeAtBeat (double beat) const;

    /** Fractional beat number at a time; the inverse of timeAtBeat. Always finite. */
    double beatAtTime (double seconds) const;

    /** True when the beat at index differs from the first-edit snapshot by more than 1 ns. */
    bool moved (int index) const;
    int movedCount() const;

    /** The meter every operation uses: a value <= 0 reads as 4. */
    int meter() const noexcept { return beatsPerBar > 0 ? beatsPerBar : 4; }
};

} // namespace tc
