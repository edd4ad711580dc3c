#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tc
{

/** Windowed-sinc resampling of a mono block (Kaiser window, 512 interpolated phases).
    Returns floor((count - 1) * toRate / fromRate) + 1 samples; an empty vector for
    count <= 0, and a copy when the rates are equal. Samples outside the block count as
    zero, so the ends fall off. Pure; safe on any thread. Throws std::bad_alloc only. */
std::vector<float> resample (const float* samples, int count, double fromRate, double toRate);

/** resample, asking shouldStop every 65536 output samples (a few milliseconds); once it
    says stop the result is empty. For long tracks on a thread that may be stopped. */
std::vector<float> resampleWithStop (const float* samples, int count, double fromRate, double toRate,
                                     const std::function<bool()>& shouldStop);

struct ExactPlan;

/** resample of a signal that arrives block by block, with only a few hundred samples of it
    held: the same samples, bit for bit, as resample gives on the whole signal. For
    whole-number rates with few phases between them (streams says which), such as 192 or
    96 kHz to 48 kHz. One thread at a time; non-copyable. */
class BlockResampler
{
public:
    static bool streams (double fromRate, double toRate);

    /** totalCount is the whole signal's length; streams (fromRate, toRate) must hold. */
    BlockResampler (double fromRate, double toRate, int64_t totalCount);
    ~BlockResampler();
    BlockResampler (const BlockResampler&) = delete;
    BlockResampler& operator= (const BlockResampler&) = delete;

    /** Takes the next n samples (past totalCount they are dropped) and appends to out
        every output they complete; after the last sample out holds them all. */
    void push (const float* samples, int n, std::vector<float>& out);

    /** How many outputs the whole signal gives. */
    size_t outputs() const noexcept { return length; }

private:
    std::unique_ptr<ExactPlan> plan;
    const int64_t count;
    const size_t length;
    std::vector<float> pending;
    int64_t base = 0;        // input index of pending[0]
    size_t made = 0;         // outputs made so far
    int64_t n0 = 0, rem0 = 0; // where output `made` sits
};

} // namespace tc
