#pragma once

#include "space/WaveStyle.h"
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

    /** One pixel column of a glow stroke: from top to bottom (y grows down) at x. */
    struct GlowSpan
    {
        float x = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    /** What a stroke of halfWidth on each side of bandOutline covers, as one or two spans
        per pixel column (one where the top and bottom strokes meet), so each pixel is
        painted once, as a stroke paints it. */
    std::vector<GlowSpan> glowSpans (const std::vector<WaveBands::Column>& columns, float WaveBands::Column::*value,
                                     float x, float centreY, float halfHeight, float factor, float halfWidth);
} // namespace detail

} // namespace tc::wave
