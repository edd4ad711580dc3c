/*
 * Declares the per-column peaks and energies of a waveform, the summary of a time range, and the
 * function that paints a row of summaries.
 */
#pragma once

// Stand-in until the waveform bands land from their own branch.

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <vector>

namespace tc
{

struct WaveBands
{
    struct Column
    {
        // Heights and colour parts run from 0 to 1.
        float low = 0, mid = 0, high = 0, full = 0, r = 0, g = 0, b = 0;
    };

    // Columns per second; build adjusts it to fit whole samples.
    double columnRate = 400.0;
    std::vector<float> lowPeaks, midPeaks, highPeaks;
    float bandMax = 1.0f;
    std::vector<float> fullPeaks, lowEnergy, midEnergy, highEnergy;
    float fullMax = 1.0f;

    bool build (const std::vector<float>& samples, double sampleRate, const std::function<bool()>& keepGoing = {});
    Column between (double t0, double t1) const;
};

extern std::atomic<int> chosenStyle;

namespace wave
{
void draw (juce::Graphics& g, const std::vector<WaveBands::Column>& columns, float x, float centreY, float halfHeight,
           bool glow, float shadeTo);
}

} // namespace tc
