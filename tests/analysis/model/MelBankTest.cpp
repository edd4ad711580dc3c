#include "analysis/model/LogMel.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The rule, derived again: 130 points equally spaced in Slaney mels from 30 Hz to
// 11 kHz; band m rises from point m to 1 at point m+1 and falls to 0 at point m+2.
double melToHz (double mel)
{
    const double logStep = std::log (6.4) / 27.0;
    return mel < 15.0 ? mel * 200.0 / 3.0 : 1000.0 * std::exp (logStep * (mel - 15.0));
}

double expected (int bin, int band)
{
    const double logStep = std::log (6.4) / 27.0;
    const double m0 = 30.0 / (200.0 / 3.0), m1 = 15.0 + std::log (11.0) / logStep;
    auto point = [&] (int i) { return melToHz (m0 + (m1 - m0) * i / 129.0); };
    const double f = bin * 11025.0 / 512.0;
    const double lo = point (band), mid = point (band + 1), hi = point (band + 2);
    return std::max (0.0, std::min ((f - lo) / (mid - lo), (hi - f) / (hi - mid)));
}

TEST (MelBank, SizeAndSpotValues)
{
    EXPECT_EQ (BinaryData::mel_fb_513x128_f32Size, 262656);
    const auto& bank = tc::detail::melBank();
    ASSERT_EQ (bank.size(), 65664u);

    const std::pair<int, int> spots[] = { { 0, 0 }, { 3, 0 }, { 2, 0 }, { 10, 7 }, { 46, 30 }, { 47, 30 },
                                          { 120, 64 }, { 300, 110 }, { 511, 127 }, { 512, 127 } };
    for (const auto& [bin, band] : spots)
        EXPECT_NEAR (bank[(size_t) (bin * 128 + band)], expected (bin, band), 1e-6) << bin << "," << band;

    // 0 Hz lies below the first point; the top bin (11025 Hz) above the last.
    for (int m = 0; m < 128; ++m)
    {
        EXPECT_EQ (bank[(size_t) m], 0.0f);
        EXPECT_EQ (bank[(size_t) (512 * 128 + m)], 0.0f);
    }
}

TEST (MelBank, TrianglesAreUnnormalised)
{
    const auto& bank = tc::detail::melBank();
    for (int m = 0; m < 128; ++m)
    {
        float peak = 0;
        for (int b = 0; b < 513; ++b)
        {
            const float v = bank[(size_t) (b * 128 + m)];
            EXPECT_GE (v, 0.0f);
            peak = std::max (peak, v);
        }
        EXPECT_LE (peak, 1.0f);
        EXPECT_GT (peak, 0.0f) << m;
        if (m > 60) // wide enough that a bin falls close to the apex
        {
            EXPECT_GT (peak, 0.75f) << m;
        }
    }
}
} // namespace
