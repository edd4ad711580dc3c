#include "analysis/fft/Fft.h"

#include <fftw3.h>

#include <array>
#include <memory>
#include <mutex>

// JUCE's implementation as it ships, with its fallback engine; the FFTW engine below
// outranks it.
#include <juce_dsp/frequency/juce_FFT.cpp>

namespace juce::dsp
{
namespace
{
// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// Aligned work arrays of one thread, grown to the largest transform it ran. The plans are
// made on such arrays, so FFTW uses its vector code and needs no buffers of its own (JUCE's
// own FFTW engine plans in place on unaligned data, and FFTW then allocates and copies a
// buffer in every transform).
struct WorkArrays
{
    float* real = nullptr;
    fftwf_complex* complex = nullptr;
    int size = 0;

    ~WorkArrays()
    {
        fftwf_free (real);
        fftwf_free (complex);
    }

    void fit (int n)
    {
        if (n <= size)
            return;
        fftwf_free (real);
        fftwf_free (complex);
        real = fftwf_alloc_real ((size_t) (2 * n));
        complex = fftwf_alloc_complex ((size_t) n);
        size = n;
    }
};

WorkArrays& workArrays (int n)
{
    thread_local WorkArrays arrays;
    arrays.fit (n);
    return arrays;
}

/** A transform of one size on FFTW, linked at build time. Results come in the layout
    juce::dsp::FFT documents, and its inverses are scaled by 1 / size as JUCE's are. */
struct AlignedFftw final : public FFT::Instance
{
    static constexpr int priority = 20;

    static AlignedFftw* create (int order) { return order >= 0 && order < 31 ? new AlignedFftw (order) : nullptr; }

    explicit AlignedFftw (int order) : size (1 << order)
    {
        const std::lock_guard<std::mutex> guard (plannerLock());
        auto* real = fftwf_alloc_real ((size_t) (2 * size));
        auto* complexIn = fftwf_alloc_complex ((size_t) size);
        auto* complexOut = fftwf_alloc_complex ((size_t) size);
        r2c = fftwf_plan_dft_r2c_1d (size, real, complexOut, FFTW_ESTIMATE);
        c2r = fftwf_plan_dft_c2r_1d (size, complexOut, real, FFTW_ESTIMATE);
        forward = fftwf_plan_dft_1d (size, complexIn, complexOut, FFTW_FORWARD, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_1d (size, complexIn, complexOut, FFTW_BACKWARD, FFTW_ESTIMATE);
        fftwf_free (real);
        fftwf_free (complexIn);
        fftwf_free (complexOut);
    }

    ~AlignedFftw() override
    {
        const std::lock_guard<std::mutex> guard (plannerLock());
        for (auto plan : { r2c, c2r, forward, inverse })
            fftwf_destroy_plan (plan);
    }

    void perform (const Complex<float>* input, Complex<float>* output, bool backwards) const noexcept override
    {
        auto& work = workArrays (size);
        // The second half of the real array serves as the complex input.
        auto* in = reinterpret_cast<fftwf_complex*> (work.real);
        std::memcpy (in, input, sizeof (fftwf_complex) * (size_t) size);
        fftwf_execute_dft (backwards ? inverse : forward, in, work.complex);
        std::memcpy (output, work.complex, sizeof (fftwf_complex) * (size_t) size);
        if (backwards)
        {
            const float scale = 1.0f / (float) size;
            auto* values = reinterpret_cast<float*> (output);
            for (int i = 0; i < 2 * size; ++i)
                values[i] *= scale;
        }
    }

    void performRealOnlyForwardTransform (float* data, bool ignoreNegativeFreqs) const noexcept override
    {
        auto& work = workArrays (size);
        std::memcpy (work.real, data, sizeof (float) * (size_t) size);
        fftwf_execute_dft_r2c (r2c, work.real, work.complex);
        auto* out = reinterpret_cast<Complex<float>*> (data);
        std::memcpy (out, work.complex, sizeof (fftwf_complex) * (size_t) (size / 2 + 1));
        if (! ignoreNegativeFreqs)
            for (int i = size >> 1; i < size; ++i)
                out[i] = std::conj (out[size - i]);
    }

    void performRealOnlyInverseTransform (float* data) const noexcept override
    {
        auto& work = workArrays (size);
        std::memcpy (work.complex, data, sizeof (fftwf_complex) * (size_t) (size / 2 + 1));
        fftwf_execute_dft_c2r (c2r, work.complex, work.real);
        const float scale = 1.0f / (float) size;
        for (int i = 0; i < size; ++i)
            data[i] = work.real[i] * scale;
    }

    const int size;
    fftwf_plan r2c, c2r, forward, inverse;
};

FFT::EngineImpl<AlignedFftw> alignedFftwEngine;
} // namespace
} // namespace juce::dsp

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
