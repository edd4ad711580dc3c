#include "ui/wave/WaveDrawing.h"

#include <algorithm>
#include <cmath>

namespace tc::wave
{
namespace
{
struct Band
{
    float WaveBands::Column::*value;
    float factor;
    juce::uint32 edge;
    juce::uint32 centre;
};

const Band bands[] = { { &WaveBands::Column::low, 1.0f, 0xFFE0571F, 0xFF5C1F0A },
                       { &WaveBands::Column::mid, 0.86f, 0xFFFFB347, 0xFFC4680F },
                       { &WaveBands::Column::high, 0.62f, 0xFFFFF6E3, 0xFFE6D6B8 } };

void drawBands (juce::Graphics& g, const std::vector<WaveBands::Column>& columns, float x, float centreY,
                float halfHeight, bool glow)
{
    for (const auto& band : bands)
    {
        const auto outline = detail::bandOutline (columns, band.value, x, centreY, halfHeight, band.factor);
        const juce::Colour edge (band.edge), centre (band.centre);
        if (glow)
        {
            g.setColour (edge.withAlpha ((juce::uint8) 0x1A));
            g.strokePath (outline, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            g.setColour (edge.withAlpha ((juce::uint8) 0x38));
            g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
        const float reach = halfHeight * band.factor;
        if (reach > 0.0f)
        {
            juce::ColourGradient fill (edge, 0.0f, centreY - reach, edge, 0.0f, centreY + reach, false);
            fill.addColour (0.5, centre);
            g.setGradientFill (fill);
        }
        else
        {
            g.setColour (centre);
        }
        g.fillPath (outline);
    }
}

juce::uint8 channel (float weight)
{
    const float w = std::isfinite (weight) ? std::clamp (weight, 0.0f, 1.0f) : 0.0f;
    return (juce::uint8) std::lround (w * 255.0f);
}

void drawBars (juce::Graphics& g, const std::vector<WaveBands::Column>& columns, float x, float centreY,
               float halfHeight)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const size_t n = columns.size();
    const auto colourOf = [&] (size_t i) {
        const auto& c = columns[i];
        return juce::Colour (channel (c.r), channel (c.g), channel (c.b));
    };
    const auto heightOf = [&] (size_t i) { return std::max (columns[i].full * halfHeight, 0.5f); };

    for (size_t i = 0; i < n; ++i)
    {
        const float h = heightOf (i);
        g.setColour (colourOf (i));
        g.fillRect (x + (float) i, centreY - h, detail::barWidth (scale, i + 1 == n), 2.0f * h);
    }
    // The core of every tall bar a little darker, so loud passages keep some depth.
    for (size_t i = 0; i < n; ++i)
        if (const float h = heightOf (i); h > 3.0f)
        {
            g.setColour (colourOf (i).withMultipliedBrightness (0.84f));
            g.fillRect (x + (float) i, centreY - 0.55f * h, detail::barWidth (scale, i + 1 == n), 1.1f * h);
        }
}
} // namespace

void draw (juce::Graphics& g, const std::vector<WaveBands::Column>& columns, float x, float centreY,
           float halfHeight, bool glow, float shadeTo)
{
    if (chosenStyle.load() == 1)
        drawBars (g, columns, x, centreY, halfHeight);
    else
        drawBands (g, columns, x, centreY, halfHeight, glow);

    if (x < shadeTo)
    {
        g.setColour (juce::Colour (0x8C05060F));
        g.fillRect (x, centreY - halfHeight - 1.0f, std::min (shadeTo - x, (float) columns.size()),
                    2.0f * halfHeight + 2.0f);
    }
}

namespace detail
{
float barWidth (float physicalPixelScale, bool lastColumn)
{
    const bool fractional = std::abs (physicalPixelScale - std::round (physicalPixelScale)) > 0.01f;
    return fractional && ! lastColumn ? 1.5f : 1.0f;
}

juce::Path bandOutline (const std::vector<WaveBands::Column>& columns, float WaveBands::Column::*value, float x,
                        float centreY, float halfHeight, float factor)
{
    const size_t n = columns.size();
    const auto h = [&] (size_t i) { return columns[i].*value * halfHeight * factor; };
    juce::Path p;
    p.preallocateSpace ((int) (3 * (2 * n + 3)));
    p.startNewSubPath (x, centreY);
    for (size_t i = 0; i < n; ++i)
        p.lineTo (x + (float) i + 0.5f, centreY - h (i));
    p.lineTo (x + (float) n, centreY);
    for (size_t i = n; i-- > 0;)
        p.lineTo (x + (float) i + 0.5f, centreY + h (i));
    p.closeSubPath();
    return p;
}
} // namespace detail

} // namespace tc::wave
