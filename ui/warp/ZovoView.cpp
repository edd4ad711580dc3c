#include "ui/warp/ZovoView.h"

#include "analysis/tracking/Grid.h"
#include "app/space/Drawing.h"
#include "ui/wave/WaveDrawing.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
// The view's vertical bands, from the top: an 18 px margin, the handle strip, a gap, the
// waveform, 2 px and a 16 px text row, an 18 px margin.
struct Rows
{
    float stripBottom, waveTop, waveHeight;
    float waveBottom() const { return waveTop + waveHeight; }
};

Rows rowsFor (float h)
{
    const float inner = std::max (h - 36.0f, 0.0f);
    const float strip = std::min (inner, 30.0f);
    const float gap = std::min (inner - strip, 4.0f);
    return { 18.0f + strip, 18.0f + strip + gap, std::max (inner - strip - gap - 18.0f, 0.0f) };
}

bool usable (const Grid* grid)
{
    return grid != nullptr && grid->beats.size() >= 2;
}
} // namespace

ZovoView::ZovoView() = default;
ZovoView::~ZovoView() = default;

float ZovoView::plotWidth() const
{
    return std::max ((float) getWidth() - 44.0f, 0.0f);
}

float ZovoView::xOf (double d) const
{
    return (float) (plotLeft + (d - visibleStart) / (visibleEnd - visibleStart) * ((double) getWidth() - 44.0));
}

double ZovoView::displayAt (float x) const
{
    return (x - plotLeft) * (visibleEnd - visibleStart) / std::max ((double) getWidth() - 44.0, 1.0) + visibleStart;
}

void ZovoView::setData (const Grid* grid, const WaveBands* newBands, double duration, bool keepView)
{
    mapping.grid = grid;
    mapping.duration = duration;
    bands = newBands;

    if (usable (grid))
    {
        const int n = (int) grid->beats.size();
        oneTime = grid->beats[(size_t) std::clamp (grid->one, 0, n - 1)];
        secondsPerBeat = 60.0 / std::max (grid->tempo, 1.0);
        const double t1 = grid->timeAtBeat (0.0);
        if (keepView && ! mapping.frozen)
        {
            const double shift = mapping.blend * ((grid->one - lastOne) * (-60.0 / std::max (grid->tempo, 1.0))
                                                  + (t1 - lastOneTime));
            visibleStart += shift;
            visibleEnd += shift;
        }
        lastOneTime = t1;
        lastOne = grid->one;
    }
    repaint();
}

void ZovoView::setVisibleDisplayRange (double start, double end)
{
    const double d0 = mapping.toDisplay (0.0), dn = mapping.toDisplay (mapping.duration);
    const double top = std::max (dn, 1.0);
    const double width = std::clamp (end - start, 1.0, top + 8.0);
    const double lowest = d0 - 4.0;
    const double highest = std::max (top + 4.0 - width, lowest);
    visibleStart = std::clamp (start, lowest, highest);
    visibleEnd = visibleStart + width;
    repaint();
}

void ZovoView::showWhole()
{
    setVisibleDisplayRange (mapping.toDisplay (0.0) - 0.5, mapping.toDisplay (mapping.duration) + 0.5);
}

void ZovoView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float plotRight = plotLeft + plotWidth();
    const auto rows = rowsFor (h);

    space::drawScreen (g, getLocalBounds().toFloat());

    // Corner brackets: an L of two 22 x 2 bars in each corner.
    {
        const float R = 16.0f + std::max (w - 32.0f, 0.0f), B = 16.0f + std::max (h - 32.0f, 0.0f);
        g.setColour (juce::Colour (0xB2FFB347));
        for (const auto& r : { juce::Rectangle<float> (16, 15, 22, 2), { 15, 16, 2, 22 }, { R - 22, 15, 22, 2 },
                               { R - 1, 16, 2, 22 }, { 16, B - 1, 22, 2 }, { 15, B - 22, 2, 22 },
                               { R - 22, B - 1, 22, 2 }, { R - 1, B - 22, 2, 22 } })
            g.fillRect (r);
    }

    // Vignette.
    {
        const float iw = std::max (w - 24.0f, 0.0f), ih = std::max (h - 24.0f, 0.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), 12.0f + iw / 2.0f, 12.0f + ih / 2.0f,
                                                 juce::Colour (0x90000000), 12.0f, 12.0f, true));
        g.fillRoundedRectangle (12.0f, 12.0f, iw, ih, 8.0f);
    }

    g.setColour (juce::Colour (0x09FFB347));
    for (float y = 14.0f; y < h - 14.0f; y += 3.0f)
        g.fillRect (14.0f, y, w - 28.0f, 1.0f);

    if (bands == nullptr || bands->lowPeaks.empty())
        return;

    const auto display = [this] (double t) { return mapping.toDisplay (t); };
    const auto* grid = mapping.grid;

    // The stretches the tracker wants checked, at least 2 px wide.
    if (grid != nullptr)
        for (const auto& check : grid->checks)
        {
            const float x1 = std::max (xOf (display (check.from)), plotLeft);
            const float x2 = std::max (std::min (xOf (display (check.to)), plotRight), x1 + 2.0f);
            if (x1 >= plotRight || x2 <= plotLeft)
                continue;
            g.setColour (juce::Colour (0x1AFF8C1A));
            g.fillRect (x1, rows.waveTop, x2 - x1, rows.waveHeight);
            g.setColour (juce::Colour (0xBFFF8C1A));
            g.fillRect (x1, rows.waveBottom() - 3.0f, x2 - x1, 3.0f);
            g.setColour (juce::Colour (0x73FF8C1A));
            if (x1 > 23.0f && x1 < plotRight - 2.0f)
                g.fillRect (x1, rows.waveTop, 1.0f, rows.waveHeight);
            if (x2 > 23.0f && x2 < plotRight - 2.0f)
                g.fillRect (x2 - 1.0f, rows.waveTop, 1.0f, rows.waveHeight);
        }

    // The waveform: one column per whole pixel, each starting where the previous ended.
    {
        std::vector<WaveBands::Column> columns;
        const int end = (int) plotRight;
        columns.reserve ((size_t) std::max (end - (int) plotLeft, 0));
        double from = mapping.fromDisplay (displayAt (plotLeft));
        for (int i = (int) plotLeft; i < end; ++i)
        {
            const double to = mapping.fromDisplay (displayAt ((float) (i + 1)));
            columns.push_back (bands->between (from, to));
            from = to;
        }
        const float centreY = rows.waveTop + rows.waveHeight / 2.0f;
        if (plotRight > plotLeft)
        {
            g.setColour (juce::Colour (0x14ECE6DA));
            g.fillRect (plotLeft, (float) (int) centreY, plotWidth(), 1.0f);
        }
        wave::draw (g, columns, plotLeft, centreY, 0.47f * rows.waveHeight, true, -1e9f);
    }

    // The playhead, drawn without a grid too.
    const float x = xOf (display (playhead));
    if (x >= plotLeft && x <= plotRight)
    {
        const float bottom = rows.waveBottom();
        juce::ColourGradient glow (juce::Colour (0x00FF3B30), x - 10.0f, 0.0f, juce::Colour (0x00FF3B30), x + 10.0f, 0.0f,
                                   false);
        glow.addColour (0.5, juce::Colour (0x52FF3B30));
        g.setGradientFill (glow);
        g.fillRect (x - 10.0f, 18.0f, 20.0f, bottom - 18.0f);
        g.setColour (juce::Colour (0xFFFF847D));
        g.fillRect (x - 0.75f, 18.0f, 1.5f, bottom - 18.0f);
        g.setColour (juce::Colour (0xFFFF3B30));
        juce::Path marks;
        marks.addTriangle (x - 6.0f, 18.0f, x + 6.0f, 18.0f, x, 25.0f);
        marks.addTriangle (x - 6.0f, bottom, x + 6.0f, bottom, x, bottom - 7.0f);
        g.fillPath (marks);
    }
}

} // namespace tc
