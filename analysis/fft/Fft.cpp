#include "analysis/fft/Fft.h"

// The implementation as JUCE ships it: the same transform the module would give, bit for bit.
#include <juce_dsp/frequency/juce_FFT.cpp>
