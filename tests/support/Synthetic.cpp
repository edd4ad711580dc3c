/*
 * Builds test signals from plain lists of beat times in seconds. The beat makers produce such
 * lists; clicks() renders them as audio over noise(), while logitBumps() and downbeatCurve() turn
 * them into curves at 50 frames per second. Random numbers come from a Random seeded through a
 * parameter or option, so the order of draws matters: one more or one fewer changes the values
 * after it for the same seed.
 */
#include "support/Synthetic.h"

#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tc::synthetic
{

uint64_t Random::next() noexcept
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Random::uniform() noexcept
{
    // Keeps the top 53 bits, as many as a double holds exactly. The largest result is 1 - 2^-53,
    // so 1 itself is never reached.
    return (double) (next() >> 11) * 0x1.0p-53;
}

double Random::gaussian() noexcept
{
    const double u1 = 1.0 - uniform(); // (0, 1]: the logarithm stays finite
    const double u2 = uniform();
    return std::sqrt (-2.0 * std::log (u1)) * std::cos (2.0 * M_PI * u2);
}

std::vector<float> noise (double seconds, double sampleRate, double rms, uint64_t seed)
{
    Random random (seed);
    // A negative length gives an empty buffer instead of wrapping to a huge size_t.
    std::vector<float> out ((size_t) std::max (0.0, seconds * sampleRate));
    for (auto& x : out)
        x = (float) (rms * random.gaussian());
    return out;
}

std::vector<float> clicks (const std::vector<double>& times, const ClickOptions& o, const std::vector<float>& gains)
{
    double seconds = o.seconds;
    // Looks for the latest time, not the last element, so the list needn't be sorted.
    if (seconds <= 0.0)
        seconds = (times.empty() ? 0.0 : *std::max_element (times.begin(), times.end())) + 1.0;

    std::vector<float> out = noise (seconds, o.sampleRate, o.noise, o.seed);
    // A different seed from the noise's, so the bursts don't replay the numbers behind them.
    Random random (o.seed ^ 0x5eed);
    const auto burst = (size_t) (0.01 * o.sampleRate);  // a 10 ms tick
    const auto thump = (size_t) (0.15 * o.sampleRate);  // a 150 ms kick

    for (size_t c = 0; c < times.size(); ++c)
    {
        const double gain = c < gains.size() ? gains[c] : 1.0;
        const auto start = (int64_t) std::llround (times[c] * o.sampleRate);
        // At 44100 Hz a click alone runs for 441 samples, and a low end stretches the loop to
        // 6615.
        const size_t length = std::max (burst, o.lowEnd > 0.0 ? thump : 0);

        for (size_t k = 0; k < length; ++k)
        {
            const int64_t at = start + (int64_t) k;
            // A click that starts before 0 loses its head and one near the end its tail. Skipped
            // samples draw no random number.
            if (at < 0 || at >= (int64_t) out.size())
                continue;
            const double t = (double) k / o.sampleRate;
            double v = 0.0;
            if (k < burst)
                v += o.clickGain * std::exp (-t / 0.002) * (2.0 * random.uniform() - 1.0);
            // The thump fades out over its last 10 ms: cut off, it would end in a click
            // of its own, a second attack 150 ms after each beat.
            if (o.lowEnd > 0.0)
                v += o.lowEnd * std::exp (-t / 0.05) * std::sin (2.0 * M_PI * 55.0 * t)
                     * std::min (1.0, (double) (thump - k) / (double) burst);
            out[(size_t) at] += (float) (gain * v);
        }
    }
    return out;
}

std::vector<float> quietClicks (const std::vector<double>& times, double sampleRate, double seconds)
{
    ClickOptions o;
    o.sampleRate = sampleRate;
    o.noise = 0.002;
    o.seconds = seconds;
    return clicks (times, o);
}

std::vector<double> steadyBeats (double bpm, int count, double start)
{
    std::vector<double> beats;
    for (int i = 0; i < count; ++i)
        beats.push_back (start + i * 60.0 / bpm);
    return beats;
}

std::vector<double> tempoStep (double bpm1, int firstCount, double bpm2, int secondCount, double start)
{
    std::vector<double> beats = steadyBeats (bpm1, firstCount, start);
    // The new tempo's first beat still comes one old period after the last: two beats at 120 from
    // 0, then two at 60, give 0, 0.5, 1 and 2.
    const double from = beats.empty() ? start : beats.back() + 60.0 / bpm1;
    for (int i = 0; i < secondCount; ++i)
        beats.push_back (from + i * 60.0 / bpm2);
    return beats;
}

std::vector<double> liveDrummer (double bpm, int count, double start, double jitterSeconds, double walk,
                                 uint64_t seed)
{
    Random random (seed);
    const double nominal = 60.0 / bpm;
    double period = nominal, t = start;
    std::vector<double> beats;
    for (int i = 0; i < count; ++i)
    {
        // Jitter moves only the reported hit, not t, so these errors don't add up from beat to
        // beat.
        beats.push_back (t + jitterSeconds * random.gaussian());
        // A walk pulled gently back to the nominal tempo, so it wanders but stays near.
        period += nominal * walk * random.gaussian() - 0.05 * (period - nominal);
        t += period;
    }
    return beats;
}

std::vector<double> shifted (std::vector<double> times, double offset)
{
    for (auto& t : times)
        t += offset;
    return times;
}

int framesFor (double seconds)
{
    // Rounds up so that a partial frame counts: 1.01 s is 50.5 frames and gives 51.
    return (int) std::ceil (seconds * 50.0);
}

std::vector<float> logitBumps (const std::vector<double>& times, const std::vector<double>& heights, int frameCount,
                               double base, double widthFrames)
{
    std::vector<float> curve ((size_t) std::max (frameCount, 0), (float) base);
    for (size_t i = 0; i < times.size(); ++i)
    {
        const double height = heights.empty() ? 0.0 : heights[std::min (i, heights.size() - 1)];
        const double centre = times[i] * 50.0;
        // Five widths from the centre the bump has fallen to exp (-12.5), about 4e-6 of its rise,
        // so the rest is left at base.
        const auto lo = (int64_t) std::floor (centre - 5 * widthFrames);
        const auto hi = (int64_t) std::ceil (centre + 5 * widthFrames);
        for (int64_t f = std::max<int64_t> (lo, 0); f <= hi && f < frameCount; ++f)
        {
            const double d = ((double) f - centre) / widthFrames;
            const double v = base + (height - base) * std::exp (-0.5 * d * d);
            // The maximum also means that a height below base leaves no dip.
            curve[(size_t) f] = std::max (curve[(size_t) f], (float) v);
        }
    }
    return curve;
}

std::vector<float> downbeatCurve (const std::vector<double>& beats, int beatsPerBar, int first, int frameCount,
                                  double strong, double weak)
{
    std::vector<double> heights;
    for (size_t i = 0; i < beats.size(); ++i)
    {
        // Beats before first give a negative remainder, which is still 0 on whole bars: with 4
        // beats a bar and first 5, beat 1 gives -4 % 4 = 0 and is strong. beatsPerBar must not be
        // 0.
        const auto position = ((int) i - first) % beatsPerBar;
        heights.push_back (position == 0 ? strong : weak);
    }
    return logitBumps (beats, heights, frameCount);
}

SnappedClicks snappedClicks (const std::vector<double>& clickTimes, double sampleRate, double wander, uint64_t seed)
{
    SnappedClicks s;
    s.audio = quietClicks (clickTimes, sampleRate);
    Random random (seed);
    for (const double t : clickTimes)
        s.beats.push_back (t + random.uniform (-wander, wander));
    tc::detail::snapToOnsets (s.beats, s.audio, sampleRate, &s.flags, 0.015);
    return s;
}

double largestGap (const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    double gap = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        gap = std::max (gap, std::abs (a[i] - b[i]));
    return gap;
}

} // namespace tc::synthetic
