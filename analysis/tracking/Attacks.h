#pragma once

#include "analysis/tracking/TrackingPrimitives.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tc::detail
{

/** The attack analysis of one track, made once by the analysis driver and handed to every
    stage that listens to the audio: where the attacks near given times lie (snapToOnsets)
    and the onset curve. Answers are worked out on first use and kept, so a stage that asks
    what an earlier one asked costs nothing: a snap is kept per beat time and window (the
    frames snapToOnsets reads start at offsets of each beat's own time, so nothing coarser
    gives the same answers bit for bit), the onset curve once.

    Holds a reference to mono, which must outlive it and stay unchanged. What it keeps
    grows with the beats asked about, never with the audio's length or rate. Use it on one
    thread at a time; non-copyable. */
class Attacks
{
public:
    /** mono is the whole track at sampleRate; resampler brings it to the onset curve's and
        the first word's rates. */
    Attacks (const std::vector<float>& mono, double sampleRate, Resampler resampler);
    /** A temporary signal would be gone before the analysis is. */
    Attacks (std::vector<float>&& mono, double sampleRate, Resampler resampler) = delete;
    ~Attacks();

    Attacks (const Attacks&) = delete;
    Attacks& operator= (const Attacks&) = delete;

    const std::vector<float>& mono() const noexcept { return samples; }
    double sampleRate() const noexcept { return rate; }

    /** snapToOnsets (beats, mono, sampleRate, snapped, window), remembered per beat. */
    void snap (std::vector<double>& beats, std::vector<bool>* snapped, double window) const;

    /** Flags, one per time, for the times that lie on an attack: a 0.015 s snap moves them,
        by at most 0.006 s. */
    std::vector<bool> onAttacks (const std::vector<double>& times) const;

    /** onsetCurve of the track, worked out on first use. */
    const std::vector<double>& onsetCurve() const;

    /** The track brought to another rate by the resampler; not kept. */
    std::vector<float> resampled (double toRate) const;

private:
    struct Question
    {
        uint64_t time = 0, window = 0; // the bits of both doubles

        bool operator== (const Question&) const = default;
    };
    struct QuestionHash
    {
        size_t operator() (const Question& q) const noexcept;
    };

    const std::vector<float>& samples;
    const double rate;
    const Resampler resampler;

    mutable std::unique_ptr<AttackSearch> search;
    mutable std::unordered_map<Question, std::optional<double>, QuestionHash> snaps;
    mutable std::optional<std::vector<double>> onsets;
};

} // namespace tc::detail
