#pragma once

// JUCE's FFT without the rest of its DSP module, which would bring the audio modules along:
// the tracking code, the front end and the tracker choice need nothing else of it. Never
// include juce_dsp.h beside this header.
#include <juce_core/juce_core.h>

#include <complex>

namespace juce::dsp
{
template <typename Type>
using Complex = std::complex<Type>;
} // namespace juce::dsp

#include <juce_dsp/frequency/juce_FFT.h>

namespace tc
{

/** The process's transform of 2^order points (order 0 ... 30), on FFTW: planned on first
    use and kept until exit, so a batch of a thousand tracks plans each size once. Its
    perform calls may run on several threads at once, each with a buffer of its own
    (FFTW executes a finished plan on new arrays thread-safely); planning is serialised.
    The buffers are the ones juce::dsp::FFT takes. */
const juce::dsp::FFT& fftOfOrder (int order);

} // namespace tc
