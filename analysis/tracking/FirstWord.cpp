#include "analysis/tracking/FirstWord.h"

#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tc
{
namespace
{
constexpr int64_t hop = 80;         // samples per 10 ms frame
constexpr int64_t half = 200;       // half of the 50 ms window
constexpr int64_t markEvery = 40;
constexpr int64_t preRoll = 2200;   // the filter settles for 250 ms before the first window

// An 8th-order high-pass at 80 Hz: a 4th-order Butterworth (two RBJ sections at Q 0.5412
// and 1.3066, 8 kHz) run twice. (b0, b1, b2, a1, a2), a0 = 1.
constexpr double coefficients[4][5] = {
    { 0.9442373297263826, -1.8884746594527653, 0.9442373297263826, -1.8866095826215064, 0.8903397362840243 },
    { 0.975571463338433, -1.951142926676866, 0.975571463338433, -1.9492159580258415, 0.9530698953278907 },
    { 0.9442373297263826, -1.8884746594527653, 0.9442373297263826, -1.8866095826215064, 0.8903397362840243 },
    { 0.975571463338433, -1.951142926676866, 0.975571463338433, -1.9492159580258415, 0.9530698953278907 },
};

// 20 log10 (0.08): the phrase-start threshold as a level, and 6 dB below it.
constexpr double thresholdDb = -21.93820026016113;
constexpr double spanDb = -27.93820026016113;
constexpr double loudDb = -14.0, guardDb = -20.0;
constexpr double voicedLoudDb = -24.0, quietVoicedDb = -28.0, riseDb = 6.0;

// A 50 ms window in samples at 8 kHz.
constexpr double windowSamples = 400.0;
// Phrase starts: the envelope rising over 8 % of its 95th percentile.
constexpr double loudQuantile = 0.95, startThreshold = 0.08;
// A lead-in counts from 100 ms when the phrase stays quiet over its first 50 ms, else
// from 300 ms.
constexpr int64_t spanProbeFrames = 5, shortLeadIn = 10, longLeadIn = 30;
// The voice: 130 ms all loud, or 4 of 6 frames voiced above the threshold. A sound that
// stays above the guard level for 3 frames is sustained; the search then goes on for
// 150 ms more.
constexpr int64_t loudFrames = 12, voicedProbeFrames = 6, minVoicedFrames = 4;
constexpr int64_t sustainedFrames = 3, graceFrames = 15;
// The word's foot lies at most 150 ms before its onset.
constexpr int64_t maxWalkBack = 15;
// A lead-in that is only a breath: under 3 quiet voiced frames, under 30 % voiced, no
// voiced run over 70 ms, and the word rising 6 dB over its 200 ms before.
constexpr int64_t maxQuietVoiced = 3, maxVoicedRun = 7, riseFrames = 20;
constexpr double maxVoicedShare = 0.3;

/** The cached value in slot (NaN: not computed yet), computing and storing it once. Frames
    outside the cache (no slot) are computed every time. */
template <typename Compute>
double remembered (double* slot, Compute&& compute)
{
    if (slot != nullptr && ! std::isnan (*slot))
        return *slot;
    const double value = compute();
    if (slot != nullptr)
        *slot = value;
    return value;
}

double decibels (double energy, double divisor, double reference)
{
    return 20.0 * std::log10 (std::max (1e-12, std::sqrt (energy / divisor)) / reference);
}

} // namespace

FirstWordFrames::FirstWordFrames (const std::vector<float>& x, int64_t firstFrame, double ref)
    : samples (x),
      n ((int64_t) x.size()),
      frameCount ((n + hop - 1) / hop),
      first (firstFrame),
      reference (std::max (1e-12, ref)),
      start (std::max<int64_t> (hop * firstFrame - preRoll, 0)),
      position (start)
{
    marks.reserve ((size_t) ((std::max (n, start) - start) / markEvery + 1));
    marks.emplace_back();

    const auto cacheSize = (size_t) std::max<int64_t> (frameCount - first, 0);
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    levelCache.assign (cacheSize, unknown);
    guardCache.assign (cacheSize, unknown);
    voicingCache.assign (cacheSize, unknown);
}

double FirstWordFrames::filter (double x, State& s) noexcept
{
    for (int section = 0; section < 4; ++section)
    {
        const double* c = coefficients[section];
        double& s1 = s[(size_t) (2 * section)];
        double& s2 = s[(size_t) (2 * section + 1)];
        const double y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        x = y;
    }
    return x;
}

void FirstWordFrames::filterTo (int64_t target)
{
    const int64_t end = std::min (target, n);
    for (int64_t i = position; i < end; ++i)
    {
        const double y = filter ((double) samples[(size_t) i], state);
        energy += y * y;
        if ((i - start + 1) % markEvery == 0)
            marks.push_back ({ energy, state });
    }
    position = std::max (position, end);
}

double FirstWordFrames::sumTo (int64_t s) const
{
    if (s == position)
        return energy;
    if (s <= start)
        return 0.0;

    s = std::min (s, n);
    const auto a = std::min ((size_t) ((s - start) / markEvery), marks.size() - 1);
    Mark m = marks[a];
    for (int64_t i = start + markEvery * (int64_t) a; i < s; ++i)
    {
        const double y = filter ((double) samples[(size_t) i], m.state);
        m.energy += y * y;
    }
    return m.energy;
}

double FirstWordFrames::windowEnergy (int64_t lo, int64_t hi)
{
    if (lo >= hi)
        return 0.0;
    filterTo (hi);
    return std::max (0.0, sumTo (hi) - sumTo (lo));
}

double* FirstWordFrames::cached (std::vector<double>& cache, int64_t k)
{
    const int64_t index = k - first;
    return index >= 0 && index < (int64_t) cache.size() ? &cache[(size_t) index] : nullptr;
}

double FirstWordFrames::level (int64_t k)
{
    return remembered (cached (levelCache, k), [&]
    {
        // Always divided by the full window, also where an end cuts it.
        const double e = windowEnergy (std::max<int64_t> (hop * k - half, 0), std::min (hop * k + half, n));
        return decibels (e, 400.0, reference);
    });
}

double FirstWordFrames::guard (int64_t k)
{
    return remembered (cached (guardCache, k), [&]
    {
        std::array<double, 5> slices {};
        for (int64_t i = 0; i < 5; ++i)
        {
            const int64_t lo = std::max<int64_t> (hop * k - half + hop * i, 0);
            const int64_t hi = std::min (hop * k - 120 + hop * i, n);
            slices[(size_t) i] = windowEnergy (lo, hi);
        }
        std::sort (slices.begin(), slices.end());
        return decibels (slices[0] + slices[1] + slices[2], 240.0, reference);
    });
}

double FirstWordFrames::voicing (int64_t k)
{
    return remembered (cached (voicingCache, k), [&]
    {
        if (level (k) <= -40.0)
            return 0.0;

        const int64_t lo = hop * k - half;
        const int64_t from = std::max (lo, start);
        filterTo (std::min (hop * k + half, n));

        std::array<double, 400> y {};
        const auto a = std::min ((size_t) ((from - start) / markEvery), marks.size() - 1);
        State s = marks[a].state;
        for (int64_t i = start + markEvery * (int64_t) a; i < std::min (lo + 400, n); ++i)
        {
            const double out = filter ((double) samples[(size_t) i], s);
            if (i >= lo)
                y[(size_t) (i - lo)] = out;
        }

        double mean = 0.0;
        for (double v : y)
            mean += v;
        mean /= 400.0;
        for (auto& v : y)
            v -= mean;

        std::array<double, 102> r {};
        for (int lag = 15; lag <= 101; ++lag)
        {
            double cross = 0.0, head = 0.0, tail = 0.0;
            for (int i = 0; i + lag < 400; ++i)
            {
                cross += y[(size_t) i] * y[(size_t) (i + lag)];
                head += y[(size_t) i] * y[(size_t) i];
                tail += y[(size_t) (i + lag)] * y[(size_t) (i + lag)];
            }
            r[(size_t) lag] = cross / std::sqrt (head * tail + 1e-24);
        }

        double best = 0.0;
        bool found = false;
        for (size_t lag = 16; lag <= 100; ++lag)
            if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1] && (! found || r[lag] > best))
            {
                best = r[lag];
                found = true;
            }
        return found ? std::clamp (best, 0.0, 1.0) : 0.0;
    });
}

namespace
{
// The loudness envelope over 50 ms windows every 10 ms.
std::vector<double> envelope (const std::vector<float>& x8)
{
    const auto n = (int64_t) x8.size();
    std::vector<double> sums ((size_t) n + 1, 0.0);
    for (int64_t i = 0; i < n; ++i)
        sums[(size_t) i + 1] = sums[(size_t) i] + (double) x8[(size_t) i] * (double) x8[(size_t) i];

    const int64_t frames = (n + hop - 1) / hop;
    std::vector<double> env ((size_t) frames);
    for (int64_t k = 0; k < frames; ++k)
        env[(size_t) k] = std::sqrt ((sums[(size_t) std::min (hop * k + half, n)]
                                      - sums[(size_t) std::max<int64_t> (hop * k - half, 0)])
                                     / windowSamples);
    return env;
}

// Frames where the envelope rises over the threshold after at least a beat of quiet: a
// rise inside a phrase (within one beat of the last loud frame) is a breath, not a start.
std::vector<int64_t> phraseStartFrames (const std::vector<double>& env, double threshold, double period)
{
    const auto frames = (int64_t) env.size();
    const double beatFrames = std::isfinite (period) && period > 0.0 ? std::floor (100.0 * period) : 0.0;
    const auto gap = (int64_t) std::min (beatFrames, (double) frames);
    int64_t lastLoud = -1000000000;
    std::vector<int64_t> starts;
    for (int64_t k = 1; k < frames; ++k)
    {
        const bool loud = env[(size_t) k] > threshold;
        if (loud && env[(size_t) k - 1] <= threshold && k - lastLoud > gap)
            starts.push_back (k);
        if (loud)
            lastLoud = k;
    }
    return starts;
}

// How long a quiet lead-in must be to count: short when the first phrase stays below the
// span level over its first frames, longer when it is there at once.
int64_t leadInFrames (FirstWordFrames& f, int64_t first)
{
    double lastLevel = 0.0;
    for (int64_t k = first; k < std::min (first + spanProbeFrames, f.frameCount); ++k)
        if ((lastLevel = f.level (k)) >= spanDb)
            break;
    return lastLevel < spanDb ? shortLeadIn : longLeadIn;
}

// The first frame of the voice: a loud onset, or a sustained voiced one; -1 when none
// comes before a sustained sound that is not the voice has gone on for a while.
int64_t voiceOnset (FirstWordFrames& f, int64_t first)
{
    const int64_t frames = f.frameCount;
    int64_t onset = -1, run = 0, fed = first, active = -1;
    for (int64_t k = first; k < frames; ++k)
    {
        if (active >= 0 && k >= active + graceFrames)
            break;

        if (k + loudFrames < frames)
        {
            bool allLoud = true;
            for (int64_t j = k; j <= k + loudFrames && allLoud; ++j)
                allLoud = f.level (j) >= loudDb;
            if (allLoud)
                onset = k;
        }
        if (onset < 0 && f.level (k) > thresholdDb && f.voiced (k))
        {
            int voicedCount = 0;
            for (int64_t j = k; j < std::min (k + voicedProbeFrames, frames); ++j)
                if (f.level (j) > thresholdDb && f.voiced (j))
                    ++voicedCount;
            if (voicedCount >= minVoicedFrames)
                onset = k;
        }

        // A sustained sound that is not yet the voice: give the search a little longer.
        for (int64_t j = fed; j <= k; ++j)
        {
            run = f.guard (j) >= guardDb ? run + 1 : 0;
            if (active < 0 && run >= sustainedFrames)
                active = j + 1;
        }
        fed = k + 1;

        if (onset >= 0)
            break;
    }
    return onset;
}

// Whether the lead-in before start is only a breath or noise: never a sustained sound,
// hardly voiced, and well below the word that follows.
bool quietLeadIn (FirstWordFrames& f, int64_t first, int64_t start)
{
    const int64_t leadIn = start - first;
    double loudestGuard = -std::numeric_limits<double>::infinity();
    int64_t run = 0;
    for (int64_t j = first; j < start; ++j)
    {
        const double g = f.guard (j);
        run = g >= guardDb ? run + 1 : 0;
        if (run >= sustainedFrames)
            return false;
        loudestGuard = std::max (loudestGuard, g);
    }

    int64_t voiced = 0, quietVoiced = 0, longest = 0, current = 0;
    for (int64_t j = first; j < start; ++j)
    {
        if (! f.voiced (j))
        {
            current = 0;
            continue;
        }
        const double level = f.level (j);
        if (level >= voicedLoudDb)
            return false;
        ++voiced;
        if (level >= quietVoicedDb)
            ++quietVoiced;
        longest = std::max (longest, ++current);
    }
    if (quietVoiced >= maxQuietVoiced || (double) voiced >= maxVoicedShare * (double) leadIn
        || longest > maxVoicedRun)
        return false;

    std::vector<double> before;
    for (int64_t j = std::max (start - riseFrames, first); j < start; ++j)
        before.push_back (f.level (j));
    double peak = -std::numeric_limits<double>::infinity();
    for (int64_t j = start; j < std::min (start + riseFrames, f.frameCount); ++j)
        peak = std::max (peak, f.level (j));
    return ! (peak - detail::median (before) < riseDb || peak - loudestGuard < riseDb);
}

// Where the first word starts: the phrase start, unless the voice comes in clearly later
// after a quiet lead-in; then the frame where its rise begins.
int64_t wordStart (FirstWordFrames& f, int64_t first, int64_t onset, int64_t leadIn)
{
    if (onset < 0 || onset - first < leadIn)
        return first;

    std::vector<double> before;
    for (int64_t j = first; j < onset; ++j)
        before.push_back (f.level (j));
    const double med = detail::median (before);
    const double limit = std::max (med, thresholdDb);

    // Back from the onset while the level stays up: the rise's foot.
    int64_t start = onset;
    for (;;)
    {
        if (start <= first)
            return first;
        const double level = f.level (start - 1);
        if (! (level > limit || (level > med && f.voiced (start - 1))))
            break;
        if (start <= onset - maxWalkBack)
            return first;
        --start;
    }

    if (start - first < leadIn || ! quietLeadIn (f, first, start))
        return first;
    return start;
}
} // namespace

VoiceStarts findFirstWord (const std::vector<float>& x8, double period)
{
    VoiceStarts result;
    if (x8.empty())
        return result;

    const auto env = envelope (x8);
    const double q95 = detail::quantile (env, loudQuantile);
    if (env.size() < 2)
        return result;

    const auto startFrames = phraseStartFrames (env, startThreshold * q95, period);
    for (auto k : startFrames)
        result.starts.push_back ((double) k / 100.0);
    if (startFrames.empty())
        return result;

    const int64_t first = startFrames.front();
    FirstWordFrames f (x8, first, q95);
    const int64_t leadIn = leadInFrames (f, first);
    const int64_t onset = voiceOnset (f, first);
    result.firstWord = (double) wordStart (f, first, onset, leadIn) / 100.0;
    return result;
}

} // namespace tc
