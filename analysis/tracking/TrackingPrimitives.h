#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tc
{

/** Tempo in BPM of a beat list: 60 over the slope of the least-squares line of time against
    position. With skip > 0 and at least skip + 2 beats the first skip beats are left out.
    0 with fewer than 2 beats or a slope that is not positive. Pure; any thread. */
double beatsTempo (const std::vector<double>& beats, int skip);

} // namespace tc

/* The shared routines of the trackers. Pure functions of their arguments (snapToOnsets
   edits the list it is given); safe on any thread, an AttackSearch on one at a time.
   Times are seconds, logits are at 50 frames per second. */
namespace tc::detail
{

/** Moves each beat onto the strongest attack within +-window seconds of it, when that
    attack's spectral flux (up to 4 kHz) is more than three times the median flux of the
    stretch around the beat. *snapped becomes one flag per beat, set for the moved ones
    (a null pointer is allowed and drops the flags). Beats within window + 512 samples of
    either end of the audio, or with a time that is not finite, stay where they are. Beats
    move independently; their order is not checked afterwards. */
void snapToOnsets (std::vector<double>& beats, const std::vector<float>& audio, double sampleRate,
                   std::vector<bool>* snapped, double window);

/** Whether snapToOnsets moves anything at this rate and window: both finite, the rate
    positive and the window not negative. */
bool canSnap (double sampleRate, double window) noexcept;

/** The search of snapToOnsets over one signal, with its window, transform and bins made
    once: attackNear tells where a single beat goes. The signal must outlive the search
    and stay unchanged. Not thread-safe; non-copyable. */
class AttackSearch
{
public:
    /** sampleRate must pass canSnap. */
    AttackSearch (const std::vector<float>& audio, double sampleRate);
    ~AttackSearch();

    AttackSearch (const AttackSearch&) = delete;
    AttackSearch& operator= (const AttackSearch&) = delete;

    /** The time snapToOnsets moves a beat at t to with this window, or nothing when the
        beat stays. window must pass canSnap. */
    std::optional<double> attackNear (double t, double window);

private:
    struct Transform;

    const std::vector<float>& audio;
    const double sampleRate;
    const int bins;
    std::unique_ptr<Transform> transform;
    std::vector<std::vector<double>> spectra;
    std::vector<double> flux;
};

/** Peak times (seconds, ascending) of a logit curve: local maxima above 0 over +-3 frames,
    at least two frames apart, refined by a parabola through the neighbours. */
std::vector<double> pickPeaks (const std::vector<float>& logits);

/** Turns a mono block at fromRate into one at toRate. The analysis driver hands its
    resampler in: the tracking code resamples nothing itself. */
using Resampler = std::function<std::vector<float> (const float* samples, int count, double fromRate, double toRate)>;

/** Normalised spectral-flux onset curve at 100 frames per second (value k stands for
    k / 100 s), in 0..1 with its maximum at 1, of the audio brought to 16 kHz by resampler.
    Empty for under 74 ms of audio. */
std::vector<double> onsetCurve (const std::vector<float>& audio, double sampleRate, const Resampler& resampler);

/** Downbeat evidence per bar position: each beat's downbeat strength (the largest logistic
    of the logits within two frames of it) added to slot index mod beatsPerBar. All zeros
    without logits; empty when beatsPerBar is not positive. */
std::vector<double> barScores (const std::vector<double>& beats, const std::vector<float>& downbeatLogits,
                               int beatsPerBar);

} // namespace tc::detail
