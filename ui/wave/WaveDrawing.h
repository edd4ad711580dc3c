#pragma once

#include "app/space/WaveStyle.h"
#include "ui/wave/WaveBands.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <vector>

namespace tc::wave
{

/** Draws column i at x + i, one pixel per column, mirrored about centreY; a value of 1
    reaches halfHeight. glow adds soft outlines in the "3band" style. Everything left of
    shadeTo is darkened afterwards. Message thread (any thread that owns g). */
void draw (juce::Graphics& g, const std::vector<WaveBands::Column>& columns, float x, float centreY,
           float halfHeight, bool glow, float shadeTo);

namespace detail
{
    /** The width of an "rgb" bar: 1.5 px on a fractional display scale, so neighbouring
        bars leave no gaps between physical pixels, except for the last bar; else 1 px. */
    float barWidth (float physicalPixelScale, bool lastColumn);

    /** The closed, mirrored outline of one band in the "3band" style: value(i) times
        halfHeight times factor above and below centreY at x + i + 0.5. */
    juce::Path bandOutline (const std::vector<WaveBands::Column>& columns, float WaveBands::Column::*value,
                            float x, float centreY, float halfHeight, float factor);
} // namespace detail

} // namespace tc::wave
