#pragma once

#include "analysis/Analysis.h"

#include <functional>
#include <memory>

namespace juce
{
class AudioFormatReader;
}

namespace tc
{

/** Receives the fraction done (0 to 1) and an English stage label ("Reading", "Listening
    for the beat", "Finding the 1", "Done"); returns false to stop. */
using AnalysisProgress = std::function<bool (double fraction, const juce::String& label)>;

/** Analyses one audio file on the calling thread: checks and reads it, mixes it to mono,
    measures its loudness, runs the beat model and the tracker choice. On failure the
    error holds a translated text and the fields filled before it are kept. Without a
    progress callback the analysis cannot be cancelled. The environment variable
    TACTORA_BLIND set to "1" keeps the file name (and any tempo in it) from the tracker.
    A path that isn't UTF-8, or that names anything but a regular file (a FIFO, a
    device), is refused before anything is opened. A compressed file that ends early, or
    breaks off where it is damaged, is analysed as far as it decodes, and the grid's last
    note says so. Any thread; no lock. */
Analysis analyse (const juce::File& file, const AnalysisProgress& progress);

/** analyse, handing on the reader it read the file with instead of closing it (in
    *reader once the file was read whole, whatever the later stages make of it; else
    null), so a caller that plays the track opens it, and decodes a compressed one to
    count its length, only once. */
Analysis analyse (const juce::File& file, const AnalysisProgress& progress,
                  std::unique_ptr<juce::AudioFormatReader>* reader);

} // namespace tc
