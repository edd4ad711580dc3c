#pragma once

#include <functional>
#include <vector>

namespace tc
{

/** The three-band summary of a track's mono samples that the waveform is drawn from: per
    column of about 2.5 ms, the peaks of the low (< 200 Hz), mid (200-2500 Hz) and high
    (> 2500 Hz) bands and of the whole signal, and the bands' energies. Built once on the
    analysis worker, read on the message thread; an empty `lowPeaks` means no waveform. */
struct WaveBands
{
    /** One pixel's worth of waveform: heights 0..1 of the three bands and of the whole
        signal, and colour weights of the bands (the largest 1, or all 0). */
    struct Column
    {
        float low = 0.0f;
        float mid = 0.0f;
        float high = 0.0f;
        float full = 0.0f;
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
    };

    /** Called once per chunk of samples with the share done (0..1); returning false stops
        the build. */
    using Progress = std::function<bool (double fraction)>;

    double columnRate = 400.0;
    std::vector<float> lowPeaks;
    std::vector<float> midPeaks;
    std::vector<float> highPeaks;
    float bandMax = 1.0f;
    std::vector<float> fullPeaks;
    std::vector<float> lowEnergy;
    std::vector<float> midEnergy;
    std::vector<float> highEnergy;
    float fullMax = 1.0f;

    /** Fills every field from mono samples at a rate in Hz. Runs on any thread; the bands
        must not be read meanwhile. Returns false when progress asked to stop or memory ran
        out: every column vector is then empty, so the bands count as no waveform. */
    bool build (const std::vector<float>& samples, double sampleRate, const Progress& progress = nullptr);

    /** The column for the time span between t0 and t1 seconds, in either order; all zero
        outside the track or without columns. Scans only the span's columns (at least nine
        for the colour). */
    Column between (double t0, double t1) const;
};

} // namespace tc
