#pragma once

#include "analysis/Analysis.h"
#include "analysis/audio/AudioFormats.h"
#include "ui/main/AnalysisJob.h"
#include "ui/wave/WaveBands.h"

#include <vector>

namespace tc::test
{

/** `file` (10 s of audio at 44.1 kHz) as the analysis hands it to the main window: a
    grid at 120 BPM in `meter`, its 1 at 1.25 s, of that kind (a speech's first word at
    1.1 s), with the 1s set by hand at the beat indices `setOnes`. */
inline AnalysisResult songForWindow (const juce::File& file, int meter = 4, int kind = Grid::fullTrack,
                                     std::vector<int> setOnes = {})
{
    AnalysisResult r;
    r.analysis = std::make_unique<Analysis>();
    auto& a = *r.analysis;
    a.file = file;
    a.sampleRate = 44100.0;
    a.lengthInSamples = 441000;
    a.numChannels = 1;
    for (int i = 0; i < 20; ++i)
        a.grid.beats.push_back (0.25 + 0.5 * i);
    a.grid.one = 2;
    a.grid.tempo = 120.0;
    a.grid.beatsPerBar = meter;
    a.grid.kind = kind;
    a.grid.firstWord = 1.1;
    a.grid.setOnes = std::move (setOnes);
    r.reader.reset (formats().createReaderFor (file));
    return r;
}

} // namespace tc::test
