/*
 * Computes the model's input: a windowed 1024-point transform every 441 samples, its magnitudes
 * weighted into 128 bands, then a logarithm. Both signal ends are mirrored by reflectIndex, so
 * frames there are filled too. The filter bank, and the band spans derived from it, are built once
 * on first use and only read afterwards; the working buffers belong to the call.
 */
#include "analysis/model/LogMel.h"

#include <BinaryData.h>
#include "analysis/fft/Fft.h"

#include <cmath>
#include <cstring>

namespace tc::detail
{
namespace
{
// Asking for a stop once per 1024 frames (about 20 s of audio) costs nothing and answers
// within milliseconds.
constexpr int64_t framesPerStopCheck = 1024;
// A real transform of 1024 points has 1024 / 2 + 1 = 513 distinct bins, which must equal melBins.
constexpr int fftOrder = 10, fftSize = 1 << fftOrder;

// The bank is sparse: each bin touches only a few bands. Summing only over the bands a
// bin touches gives exactly the same floats, because the skipped terms are all +0.
struct BinSpan
{
    int from = 0, to = 0;
};

const std::vector<BinSpan>& binSpans()
{
    static const std::vector<BinSpan> spans = [] {
        const auto& bank = melBank();
        std::vector<BinSpan> s (melBins);
        for (int b = 0; b < melBins; ++b)
        {
            int lo = melBands, hi = 0;
            for (int m = 0; m < melBands; ++m)
                if (bank[(size_t) b * melBands + (size_t) m] != 0.0f)
                {
                    lo = std::min (lo, m);
                    hi = m + 1;
                }
            // A bin with weights in bands 3 and 4 gets { 3, 5 }; one without any gets { 128, 128
            // }, an empty span.
            s[(size_t) b] = { lo, std::max (lo, hi) };
        }
        return s;
    }();
    return spans;
}
} // namespace

const std::vector<float>& melBank()
{
    static const std::vector<float> bank = [] {
        std::vector<float> v ((size_t) melBins * melBands, 0.0f);
        const auto bytes = (size_t) BinaryData::mel_fb_513x128_f32Size;
        const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::mel_fb_513x128_f32);
        for (size_t i = 0; i < v.size() && 4 * i + 3 < bytes; ++i)
        {
            // Puts each float together from little-endian bytes, so neither the data's alignment
            // nor the machine's byte order matters.
            const uint32_t bits = (uint32_t) data[4 * i] | ((uint32_t) data[4 * i + 1] << 8)
                                  | ((uint32_t) data[4 * i + 2] << 16) | ((uint32_t) data[4 * i + 3] << 24);
            std::memcpy (&v[i], &bits, 4);
        }
        return v;
    }();
    return bank;
}

int64_t reflectIndex (int64_t i, int64_t n)
{
    // With n = 1 the loop below would flip i between its two signs forever.
    if (n <= 1)
        return 0;
    // The end samples aren't repeated: for n = 5, -2 becomes 2 and 6 becomes 2. Short signals need
    // several turns: for n = 3, -5 goes to 5, -1, then 1.
    while (i < 0 || i >= n)
    {
        if (i < 0)
            i = -i;
        if (i >= n)
            i = 2 * n - 2 - i;
    }
    return i;
}

std::vector<float> logMelSpectrogram (const std::vector<float>& x, const std::function<bool()>& shouldStop)
{
    const auto n = (int64_t) x.size();
    if (n == 0)
        return {};

    const int64_t frames = frameCount (n);
    std::vector<float> spec ((size_t) frames * melBands, 0.0f);

    std::vector<float> window (fftSize);
    for (int j = 0; j < fftSize; ++j)
        window[(size_t) j] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * j / fftSize));

    const auto& fft = fftOfOrder (fftOrder);
    std::vector<float> buffer (2 * fftSize);
    std::vector<float> magnitude (melBins);
    const auto& bank = melBank();
    const auto& spans = binSpans();

    for (int64_t k = 0; k < frames; ++k)
    {
        if (shouldStop && k % framesPerStopCheck == 0 && shouldStop())
            return {};
        const int64_t first = hopSamples * k - fftSize / 2;
        // Frames 0 and 1 start at -512 and -71 and so need reflection; frame 2 starts at 370.
        // Inner frames skip the index arithmetic.
        const bool inside = first >= 0 && first + fftSize <= n;
        for (int j = 0; j < fftSize; ++j)
        {
            const int64_t i = inside ? first + j : reflectIndex (first + j, n);
            buffer[(size_t) j] = x[(size_t) i] * window[(size_t) j];
        }
        // The last transform wrote its 513 complex bins over the buffer, so its top bin still lies
        // in the second half.
        std::fill (buffer.begin() + fftSize, buffer.end(), 0.0f);

        fft.performRealOnlyForwardTransform (buffer.data(), true);

        for (int b = 0; b < melBins; ++b)
            magnitude[(size_t) b] = std::hypot (buffer[(size_t) (2 * b)], buffer[(size_t) (2 * b + 1)]) * 0.03125f;

        float* row = spec.data() + (size_t) k * melBands;
        for (int b = 0; b < melBins; ++b)
        {
            const float mag = magnitude[(size_t) b];
            if (mag == 0.0f)
                continue;
            const float* weights = bank.data() + (size_t) b * melBands;
            for (int m = spans[(size_t) b].from; m < spans[(size_t) b].to; ++m)
                row[m] += mag * weights[m];
        }
        for (int m = 0; m < melBands; ++m)
            row[m] = std::log (1.0f + 1000.0f * row[m]);
    }
    return spec;
}

} // namespace tc::detail
