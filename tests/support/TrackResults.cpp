/*
 * Fills an analysis result without running any tracking: the samples and format come from the
 * file, the grid and loudness from the caller, and the bands are built from those samples.
 */
#include "support/TrackResults.h"

#include "analysis/audio/AudioFormats.h"
#include "ui/wave/WaveBands.h"

namespace tc::test
{

AnalysisResult resultFor (const juce::File& file, const Grid& grid, float loudness)
{
    AnalysisResult r;
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
        return r;
    r.analysis = std::make_unique<Analysis>();
    auto& a = *r.analysis;
    a.file = file;
    a.sampleRate = reader->sampleRate;
    a.lengthInSamples = reader->lengthInSamples;
    a.numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer (1, (int) a.lengthInSamples);
    // True then false picks the left channel alone, so a stereo file isn't mixed down.
    reader->read (&buffer, 0, (int) a.lengthInSamples, 0, true, false);
    a.mono.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    a.loudness = loudness;
    a.grid = grid;
    r.bands = std::make_unique<WaveBands>();
    r.bands->build (a.mono, a.sampleRate);
    r.reader = std::move (reader);
    // The first reader now belongs to r.reader, so this opens another.
    r.snapReader.reset (formats().createReaderFor (file));
    return r;
}

} // namespace tc::test
