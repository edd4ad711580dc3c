#include "analysis/tracking/Attacks.h"

#include <bit>
#include <climits>
#include <cmath>

namespace tc::detail
{
namespace
{
// A time lies on an attack when the placing snap finds one within 6 ms: the attack is
// then the time itself, not a neighbour the snap reached over to.
constexpr double hitWindow = 0.015, hitTolerance = 0.006;
} // namespace

size_t Attacks::QuestionHash::operator() (const Question& q) const noexcept
{
    // splitmix64's finaliser over both words: beat times differ in their low bits.
    uint64_t h = q.time ^ (q.window * 0x9e3779b97f4a7c15ull);
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    return (size_t) (h ^ (h >> 31));
}

Attacks::Attacks (const std::vector<float>& mono, double sampleRate, Resampler resample)
    : samples (mono), rate (sampleRate), resampler (std::move (resample))
{
}

Attacks::~Attacks() = default;

void Attacks::snap (std::vector<double>& beats, std::vector<bool>* snapped, double window) const
{
    std::vector<bool> scratch;
    std::vector<bool>& flags = snapped != nullptr ? *snapped : scratch;
    flags.assign (beats.size(), false);

    if (! canSnap (rate, window))
        return;
    if (search == nullptr)
        search = std::make_unique<AttackSearch> (samples, rate);

    for (size_t i = 0; i < beats.size(); ++i)
    {
        const Question question { std::bit_cast<uint64_t> (beats[i]), std::bit_cast<uint64_t> (window) };
        auto known = snaps.find (question);
        if (known == snaps.end())
            known = snaps.emplace (question, search->attackNear (beats[i], window)).first;
        if (known->second)
        {
            beats[i] = *known->second;
            flags[i] = true;
        }
    }
}

std::vector<bool> Attacks::onAttacks (const std::vector<double>& times) const
{
    std::vector<double> moved = times;
    std::vector<bool> flags;
    snap (moved, &flags, hitWindow);
    for (size_t i = 0; i < times.size(); ++i)
        flags[i] = flags[i] && std::abs (moved[i] - times[i]) <= hitTolerance;
    return flags;
}

const std::vector<double>& Attacks::onsetCurve() const
{
    if (! onsets)
        onsets = detail::onsetCurve (samples, rate, resampler);
    return *onsets;
}

std::vector<float> Attacks::resampled (double toRate) const
{
    if (samples.size() > (size_t) INT_MAX)
        return {};
    return resampler (samples.data(), (int) samples.size(), rate, toRate);
}

} // namespace tc::detail
