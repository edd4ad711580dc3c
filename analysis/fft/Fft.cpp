#include "analysis/fft/Fft.h"

#include <array>
#include <memory>
#include <mutex>

// The FFTW engine scales its inverse through the audio module's vector routines; this is
// the one it calls, file-local so nothing else sees it. Each product is one IEEE multiply
// either way.
namespace juce::dsp
{
namespace
{
struct FloatVectorOperations
{
    static void multiply (float* data, float factor, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            data[i] *= factor;
    }
};
} // namespace
} // namespace juce::dsp

// The implementation as JUCE ships it, with its FFTW engine linked in (the build defines
// JUCE_DSP_USE_STATIC_FFTW): FFTW outranks the fallback, which is several times slower.
#include <juce_dsp/frequency/juce_FFT.cpp>

namespace tc
{

const juce::dsp::FFT& fftOfOrder (int order)
{
    // Plans stay for the process: planning again per call grows FFTW's planner memory and
    // costs more than the transforms of a short frame set.
    static std::mutex lock;
    static std::array<std::unique_ptr<const juce::dsp::FFT>, 31> plans;
    jassert (order >= 0 && order < (int) plans.size());
    const auto slot = (size_t) juce::jlimit (0, (int) plans.size() - 1, order);
    const std::lock_guard<std::mutex> guard (lock);
    if (plans[slot] == nullptr)
        plans[slot] = std::make_unique<const juce::dsp::FFT> ((int) slot);
    return *plans[slot];
}

} // namespace tc
