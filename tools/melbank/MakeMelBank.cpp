// Writes the mel filter bank that the log-mel front end compiles in: 513 FFT bins of a
// 1024-point transform at 22050 Hz by 128 triangular mel bands, little-endian float32,
// bin after bin. Triangles are unnormalised, so each peaks at no more than 1.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int bins = 513, bands = 128, points = bands + 2;
constexpr double fMin = 30.0, fMax = 11000.0, sampleRate = 22050.0, fftSize = 1024.0;

// Slaney's scale: linear at 200/3 Hz per mel below 1 kHz, logarithmic above.
constexpr double linStep = 200.0 / 3.0, breakHz = 1000.0, breakMel = breakHz / linStep;
const double logStep = std::log (6.4) / 27.0;

double hzToMel (double hz)
{
    return hz < breakHz ? hz / linStep : breakMel + std::log (hz / breakHz) / logStep;
}

double melToHz (double mel)
{
    return mel < breakMel ? mel * linStep : breakHz * std::exp (logStep * (mel - breakMel));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: MakeMelBank OUT\n");
        return 2;
    }

    std::vector<double> hz (points);
    const double m0 = hzToMel (fMin), m1 = hzToMel (fMax);
    for (int i = 0; i < points; ++i)
        hz[(size_t) i] = melToHz (m0 + (m1 - m0) * i / (points - 1));

    std::vector<unsigned char> out;
    out.reserve ((size_t) bins * bands * 4);
    for (int k = 0; k < bins; ++k)
    {
        const double f = k * (sampleRate / 2.0) / (fftSize / 2.0);
        for (int m = 0; m < bands; ++m)
        {
            const double lo = hz[(size_t) m], mid = hz[(size_t) m + 1], hi = hz[(size_t) m + 2];
            const double rise = (f - lo) / (mid - lo), fall = (hi - f) / (hi - mid);
            const float v = (float) std::max (0.0, std::min (rise, fall));
            std::uint32_t bitsOf;
            static_assert (sizeof v == sizeof bitsOf);
            std::memcpy (&bitsOf, &v, 4);
            for (int b = 0; b < 4; ++b)
                out.push_back ((unsigned char) (bitsOf >> (8 * b)));
        }
    }

    std::FILE* fp = std::fopen (argv[1], "wb");
    if (fp == nullptr || std::fwrite (out.data(), 1, out.size(), fp) != out.size() || std::fclose (fp) != 0)
    {
        std::fprintf (stderr, "MakeMelBank: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
