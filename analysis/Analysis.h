#pragma once

#include "analysis/tracking/Grid.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tc
{

/** One analysed file, passed by value. A non-empty error marks it failed; the fields
    filled before the failure are kept. */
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
