#pragma once

#include "writers/ClipSpec.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tc
{

struct Analysis;
struct Grid;

/** One row of FLIGHT DATA: its label, its value, a shorter value for a narrow row (empty:
    none) and the value's colour. */
struct Readout
{
    juce::String label;
    juce::String value;
    juce::String shortForm;
    juce::Colour colour;
};

/** What FLIGHT DATA shows: the tempo (with how it is drawn) and the rows TYPE, DRIFT,
    THE 1, MARKERS and CHECK. */
struct FlightData
{
    juce::String tempo;
    juce::Colour tempoColour;
    float glow = 0.0f;
    bool brandFont = true;
    bool showBpm = false;
    std::array<Readout, 5> rows;
};

/** FLIGHT DATA for the installed analysis (null: no track) at a marker spacing, in the
    current language. The window computes it when the grid, the spacing or the language
    changes, not at every paint. Pure. */
FlightData flightData (const Analysis* analysis, MarkerSpacing spacing);

/** The DRIFT of a full track: "steady" while the tempo over every 4-bar window (moved on
    by 2 bars from the 1) stays within 0.6 BPM, else the lowest and highest such tempo. */
juce::String tempoRange (const Grid& grid);

} // namespace tc
