// Front-end benchmark: resampling and the log-mel spectrogram of a 4-minute stereo
// 44.1 kHz track, on one core, as multiples of real time, with the peak memory.
#include "analysis/model/LogMel.h"
#include "analysis/audio/Resampler.h"

#include "tools/common/Measure.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>

using tc::bench::peakRssKb;
using tc::bench::resetPeak;
using tc::bench::seconds;

int main()
{
    constexpr double rate = 44100.0, duration = 240.0;
    const auto n = (size_t) (rate * duration);

    // A stereo track mixed to mono: the driver hands the model stage a mono signal.
    std::vector<float> mono (n);
    juce::Random random (7);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        const float left = 0.3f * (float) std::sin (2 * juce::MathConstants<double>::pi * 110 * t) + 0.05f * (random.nextFloat() - 0.5f);
        const float right = 0.3f * (float) std::sin (2 * juce::MathConstants<double>::pi * 440 * t) + 0.05f * (random.nextFloat() - 0.5f);
        mono[i] = 0.5f * (left + right);
    }

    const long base = peakRssKb();
    std::vector<float> x;
    resetPeak();
    const double tResample = seconds ([&] { x = tc::resample (mono.data(), (int) n, rate, 22050.0); });
    const long peakResample = peakRssKb();

    resetPeak();
    std::vector<float> spec;
    const double tMel = seconds ([&] { spec = tc::detail::logMelSpectrogram (x); });
    const long peakMel = peakRssKb();

    std::printf ("track: %.0f s stereo at 44.1 kHz (mono mix %zu samples), one core\n", duration, n);
    std::printf ("resample 44100->22050: %.3f s = %.0fx real time, peak RSS %.1f MB (start %.1f MB)\n",
                 tResample, duration / tResample, peakResample / 1024.0, base / 1024.0);
    std::printf ("log-mel front end:     %.3f s = %.0fx real time, peak RSS %.1f MB, %zu frames\n",
                 tMel, duration / tMel, peakMel / 1024.0, spec.size() / 128);
    return 0;
}
