/*
 * Checks the shared FFT plans: each tested order yields one plan object, its transforms have the
 * expected scale and invert, and concurrent use leaves results unchanged. Both tests feed it
 * phase-shifted cosines from cosineAt. The second computes its reference spectra on one thread
 * first, then compares what the workers get with them.
 */
#include "analysis/fft/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
std::vector<float> cosineAt (int size, int bin, double phase)
{
    // The transform works in place and needs room for size complex values, so the buffer is twice
    // the signal; the second half stays zero.
    std::vector<float> x ((size_t) (2 * size), 0.0f);
    for (int i = 0; i < size; ++i)
        x[(size_t) i] = (float) std::cos (2.0 * juce::MathConstants<double>::pi * bin * i / size + phase);
    return x;
}

TEST (Fft, OnePlanPerSizeThatTransformsAndInverts)
{
    struct Case
    {
        int order, bin;
    };
    for (const auto c : { Case { 2, 1 }, Case { 9, 37 }, Case { 10, 100 }, Case { 14, 999 } })
    {
        SCOPED_TRACE (c.order);
        const int size = 1 << c.order;
        const auto& fft = tc::fftOfOrder (c.order);
        EXPECT_EQ (&fft, &tc::fftOfOrder (c.order));
        EXPECT_EQ (fft.getSize(), size);

        const auto input = cosineAt (size, c.bin, 0.3);
        auto x = input;
        fft.performRealOnlyForwardTransform (x.data(), true);
        for (int b = 0; b <= size / 2; ++b)
        {
            // Bins are interleaved real and imaginary parts. A unit cosine on a whole bin gives
            // size / 2 there: order 9, bin 37 gives 256.
            const double magnitude = std::hypot (x[(size_t) (2 * b)], x[(size_t) (2 * b + 1)]);
            EXPECT_NEAR (magnitude, b == c.bin ? size / 2 : 0.0, 1e-3 * size) << b;
        }

        x = input;
        fft.performRealOnlyForwardTransform (x.data());
        fft.performRealOnlyInverseTransform (x.data());
        for (int i = 0; i < size; ++i)
            ASSERT_NEAR (x[(size_t) i], input[(size_t) i], 1e-4) << i;
    }
}

// The batch and the window analyse at the same time: transforms on one shared plan must
// give each thread exactly what it would get alone.
TEST (Fft, SharedPlansGiveEachThreadItsOwnResult)
{
    constexpr int order = 9, size = 1 << order, threads = 8, rounds = 200;
    std::vector<std::vector<float>> expected (threads);
    for (int t = 0; t < threads; ++t)
    {
        expected[(size_t) t] = cosineAt (size, 5 + t, 0.1 * t);
        tc::fftOfOrder (order).performRealOnlyForwardTransform (expected[(size_t) t].data(), true);
    }

    // Each worker writes only its own element and the test reads them after the joins, so no lock
    // is needed.
    std::vector<int> mismatches (threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t] {
            for (int r = 0; r < rounds; ++r)
            {
                auto x = cosineAt (size, 5 + t, 0.1 * t);
                // Other sizes are planned meanwhile, while this one runs.
                tc::fftOfOrder (order + 1 + (r + t) % 4);
                tc::fftOfOrder (order).performRealOnlyForwardTransform (x.data(), true);
                // Exact comparison works because input and plan are the same as for the reference.
                if (x != expected[(size_t) t])
                    ++mismatches[(size_t) t];
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ (mismatches, std::vector<int> (threads, 0));
}
} // namespace
