#pragma once

// JUCE's FFT without the rest of its DSP module, which would bring the audio modules along:
// the tracking code, the front end and the tracker choice need nothing else of it. Use
// juce::dsp::FFT as usual. Never include juce_dsp.h beside this header.
#include <juce_core/juce_core.h>

#include <complex>

namespace juce::dsp
{
template <typename Type>
using Complex = std::complex<Type>;
} // namespace juce::dsp

#include <juce_dsp/frequency/juce_FFT.h>
