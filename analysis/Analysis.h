#pragma once

#include "analysis/tracking/Grid.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tc
{

/** The rate the analysis keeps a file's mono mix at: the file's own up to 48 kHz; above,
    the file's divided by the smallest whole number that brings it to 48 kHz or below, when
    that is at least 44.1 kHz (88.2, 96, 176.4, 192 kHz ...), else 48 kHz. A rate that is
    not a whole number, or too far from one of these to be brought down exactly while the
    file is read, stays as it is. The attack analysis hears nothing above 4 kHz, and a
    30-minute file at 192 kHz would need 1.4 GB at its own rate. */
double monoRateFor (double fileRate);

/** One analysed file, passed by value. A non-empty error marks it failed; the fields
    filled before the failure are kept. sampleRate and lengthInSamples are the file's; mono
    is at monoRateFor (sampleRate). */
struct Analysis
{
    juce::File file;
    double sampleRate = 0.0;
    int64_t lengthInSamples = 0;
    int numChannels = 0;
    bool needsWav = false;
    std::vector<float> mono;
    Frames frames;
    Grid grid;
    float loudness = -100.0f;
    juce::String error;
};

} // namespace tc
