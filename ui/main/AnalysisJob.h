#pragma once

#include "analysis/AnalysisDriver.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace tc
{

struct WaveBands;

/** What the analysis worker hands the main window in one piece. */
struct AnalysisResult
{
    AnalysisResult();
    ~AnalysisResult();
    AnalysisResult (AnalysisResult&&) noexcept;
    AnalysisResult& operator= (AnalysisResult&&) noexcept;

    /** Never null from analyseForWindow. */
    std::unique_ptr<Analysis> analysis;
    /** Built for a usable analysis; else empty bands. */
    std::unique_ptr<WaveBands> bands;
    /** The player's reader of the file, for a usable analysis only. */
    std::unique_ptr<juce::AudioFormatReader> reader;
    /** A second reader of the file, for snapping dropped markers on the message thread
        while the player reads the first on its own thread: both read through the one
        reader the analysis opened, under one lock. May be null: snapping then says it
        can't read the file. */
    std::unique_ptr<juce::AudioFormatReader> snapReader;
};

/** The main window's analysis worker body: tc::analyse, then for a usable result the
    waveform bands, and the player's reader and the reader that snaps dropped markers,
    both on the reader the analysis read with (opening a reader can decode a whole file:
    the file is opened once, here, not at the hand-over or at a drop).

    Only a regular file is opened: anything else (a FIFO, a device, a folder, a missing
    path) fails with "Tactora can't read this file." before any read. So does a file that
    can no longer be read once analysed (deleted meanwhile). `progress` gets what
    tc::analyse reports and stops it by returning false; `keepGoing` is asked between the
    later stages and within the band build. Either stopping gives the error "Cancelled".
    Any thread. */
AnalysisResult analyseForWindow (const juce::File& file, const AnalysisProgress& progress,
                                 const std::function<bool()>& keepGoing);

/** True for an analysis the window installs: no error and at least 2 beats. */
bool isUsable (const Analysis& analysis);

} // namespace tc
