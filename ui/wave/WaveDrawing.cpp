/*
 * Paints a row of waveform columns, either as three overlaid band shapes or as one coloured bar
 * per column, then darkens the part left of a given position. draw reads the chosen style once per
 * call and hands over to drawBands or drawBars. For each band, drawBands lays the glow from
 * glowSpans under the filled shape from bandOutline. These two helpers must place their points
 * alike, or the glow would come away from the shape.
 */
#include "ui/wave/WaveDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tc::wave
{
namespace
{
struct Band
{
    // A member pointer lets the same loop and helpers read whichever height the band uses.
    float WaveBands::Column::*value;
    float factor;
    juce::uint32 edge;
    juce::uint32 centre;
};

// The order is the painting order, so later bands cover earlier ones. Their smaller factors keep
// the earlier ones visible: at equal values and a halfHeight of 100 they reach 100, 86 and 62 px.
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
            // The outline stroked 5 px, then 2 px wide, each painted once per pixel column:
            // stroking the whole outline costs the renderer seconds on a tall view.
            for (const auto& [halfWidth, alpha] : { std::pair { 2.5f, 0x1A }, std::pair { 1.0f, 0x38 } })
            {
                // The cast selects JUCE's 0 to 255 overload of withAlpha; the float one expects 0
                // to 1.
                g.setColour (edge.withAlpha ((juce::uint8) alpha));
                for (const auto& span : detail::glowSpans (columns, band.value, x, centreY, halfHeight, band.factor, halfWidth))
                    g.fillRect (juce::Rectangle<float> (span.x, span.top, 1.0f, span.bottom - span.top));
            }
        }
        const float reach = halfHeight * band.factor;
        if (reach > 0.0f)
        {
            // The gradient spans the band's full reach and not each column's height, so a column
            // of value 0.5 ends halfway between the centre and edge colours.
            juce::ColourGradient fill (edge, 0.0f, centreY - reach, edge, 0.0f, centreY + reach, false);
            fill.addColour (0.5, centre);
            g.setGradientFill (fill);
        }
        else
        {
            // With no reach both gradient ends would be the same point and give no direction, so a
            // plain colour is used.
            g.setColour (centre);
        }
        g.fillPath (outline);
    }
}

juce::uint8 channel (float weight)
{
    // NaN would pass through clamp and has no defined rounding, so a non-finite weight becomes 0.
    // A weight of 0.5 gives 128.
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
        // Going left to right matters when bars are 1.5 px wide: each bar paints over the half
        // pixel by which the one before it sticks out.
        g.fillRect (x + (float) i, centreY - h, detail::barWidth (scale, i + 1 == n), 2.0f * h);
    }
    // The core of every tall bar a little darker, so loud passages keep some depth.
    for (size_t i = 0; i < n; ++i)
        if (const float h = heightOf (i); h > 3.0f)
        {
            // The core is 55 % of the bar: with h = 10 the bar is 20 px high and the core 11.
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
        // The shade is translucent and must come last to darken what is already drawn. Its width
        // stops at the last column: from x = 10 to shadeTo = 50 with 30 columns it is 30 px.
        g.setColour (juce::Colour (0x8C05060F));
        g.fillRect (x, centreY - halfHeight - 1.0f, std::min (shadeTo - x, (float) columns.size()),
                    2.0f * halfHeight + 2.0f);
    }
}

namespace detail
{
float barWidth (float physicalPixelScale, bool lastColumn)
{
    // The tolerance lets a scale such as 1.999 count as whole, while 1.25 is fractional.
    const bool fractional = std::abs (physicalPixelScale - std::round (physicalPixelScale)) > 0.01f;
    return fractional && ! lastColumn ? 1.5f : 1.0f;
}

juce::Path bandOutline (const std::vector<WaveBands::Column>& columns, float WaveBands::Column::*value, float x,
                        float centreY, float halfHeight, float factor)
{
    const size_t n = columns.size();
    const auto h = [&] (size_t i) { return columns[i].*value * halfHeight * factor; };
    juce::Path p;
    // The path has 2n + 3 elements, each taking at most three numbers: a marker, x and y.
    p.preallocateSpace ((int) (3 * (2 * n + 3)));
    p.startNewSubPath (x, centreY);
    for (size_t i = 0; i < n; ++i)
        p.lineTo (x + (float) i + 0.5f, centreY - h (i));
    p.lineTo (x + (float) n, centreY);
    // Walking back along the bottom closes the shape without crossing itself. The test runs before
    // the decrement takes effect, so the unsigned index ends at 0 without wrapping into the loop.
    for (size_t i = n; i-- > 0;)
        p.lineTo (x + (float) i + 0.5f, centreY + h (i));
    p.closeSubPath();
    return p;
}
std::vector<GlowSpan> glowSpans (const std::vector<WaveBands::Column>& columns, float WaveBands::Column::*value,
                                 float x, float centreY, float halfHeight, float factor, float halfWidth)
{
    // The outline's points in order along the top: the start on the centre line, one point
    // per column, the end on the centre line. The bottom mirrors it.
    const auto n = (int) columns.size();
    if (n == 0)
        return {};
    // py holds heights above the centre line, positive upwards, unlike the screen's y.
    std::vector<float> px, py;
    px.reserve ((size_t) n + 2);
    py.reserve ((size_t) n + 2);
    px.push_back (x);
    py.push_back (0.0f);
    for (int i = 0; i < n; ++i)
    {
        px.push_back (x + (float) i + 0.5f);
        py.push_back (columns[(size_t) i].*value * halfHeight * factor);
    }
    px.push_back (x + (float) n);
    py.push_back (0.0f);

    // A stroke of half-width w around a segment reaches w beyond its ends; in a pixel
    // column it covers the heights of the segments that reach it, w more on each side.
    // The path is continuous, so those heights make one interval per side.
    const int first = (int) std::floor (-halfWidth) - 1, last = n + (int) std::ceil (halfWidth) + 1;
    std::vector<GlowSpan> spans;
    spans.reserve ((size_t) (last - first) * 2);
    size_t k = 0;
    for (int c = first; c < last; ++c)
    {
        const float left = x + (float) c, right = left + 1.0f;
        // left only grows, so segments passed here are never needed again and k need not go back.
        while (k + 1 < px.size() && px[k + 1] + halfWidth < left)
            ++k;
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        // With halfWidth 1, pixel column 5 of a long row meets the segments from 3-4 to 6-7, so
        // the heights of columns 3 to 7 count.
        for (size_t j = k; j + 1 < px.size() && px[j] - halfWidth < right; ++j)
        {
            lo = std::min ({ lo, py[j], py[j + 1] });
            hi = std::max ({ hi, py[j], py[j + 1] });
        }
        // lo and hi are still infinite when no segment reached this pixel column.
        if (! (hi >= lo))
            continue;
        const float reachLo = lo - halfWidth, reachHi = hi + halfWidth;
        // Two spans overlapping at the centre would blend twice. Heights 2 to 6 with halfWidth 2.5
        // give one span of 8.5 px each way; halfWidth 1 gives two, from 1 to 7 px off the centre.
        if (reachLo <= 0.0f)
            spans.push_back ({ left, centreY - reachHi, centreY + reachHi }); // top and bottom meet
        else
        {
            spans.push_back ({ left, centreY - reachHi, centreY - reachLo });
            spans.push_back ({ left, centreY + reachLo, centreY + reachHi });
        }
    }
    return spans;
}
} // namespace detail

} // namespace tc::wave
