/*
 * Draws the whole track squeezed into one strip and turns a mouse position back into a display
 * time. Painting and jumping both take the strip's ends from the view's mapping of track times 0
 * and duration, so they must keep the same 8 px insets. The view, bands and playhead are read
 * afresh on each paint, and nothing here asks for a repaint.
 */
#include "ui/warp/Overview.h"

#include "analysis/tracking/Grid.h"
#include "ui/warp/ZovoView.h"
#include "ui/wave/WaveBands.h"
#include "ui/wave/WaveDrawing.h"

#include <algorithm>

namespace tc
{

Overview::Overview() = default;

Overview::~Overview()
{
    onJump = nullptr;
}

void Overview::mouseDown (const juce::MouseEvent& e)
{
    jump (e);
}

void Overview::mouseDrag (const juce::MouseEvent& e)
{
    jump (e);
}

void Overview::jump (const juce::MouseEvent& e)
{
    const float w = (float) getWidth();
    if (view == nullptr || ! onJump || w <= 16.0f)
        return;
    // At 416 px wide, x = 108 gives 100 / 400 = 0.25. The clamp holds a drag that leaves the strip
    // at the track's start or end.
    const double f = std::clamp ((double) (e.position.x - 8.0f) / (w - 16.0f), 0.0, 1.0);
    const auto& m = view->mapping;
    const double d0 = m.toDisplay (0.0), d1 = m.toDisplay (m.duration);
    onJump (d0 + f * (d1 - d0));
}

void Overview::paint (juce::Graphics& g)
{
    const float iw = std::max ((float) getWidth() - 4.0f, 0.0f), ih = std::max ((float) getHeight() - 4.0f, 0.0f);
    g.setColour (juce::Colour (0xD00B0C0E));
    g.fillRoundedRectangle (2.0f, 2.0f, iw, ih, 8.0f);
    g.setColour (juce::Colour (0x4CFFB347));
    g.drawRoundedRectangle (2.0f, 2.0f, iw, ih, 8.0f, 1.0f);

    if (view == nullptr || bands == nullptr || bands->lowPeaks.empty())
        return;

    const auto& m = view->mapping;
    const double d0 = m.toDisplay (0.0), d1 = m.toDisplay (m.duration);
    // The floor keeps X from dividing by zero when both ends map to the same display time.
    const double span = std::max (d1 - d0, 1e-6);
    // The inverse of jump: d0 lands on 8 and d1 on iw - 4, which is the component's width less 8.
    const auto X = [&] (double d) { return (float) ((d - d0) / span * (iw - 12.0f) + 8.0); };

    std::vector<WaveBands::Column> columns;
    const int n = (int) iw - 12;
    // One column per pixel, equal in display time; fromDisplay then finds the stretch of track
    // each covers. Below 13 px n would be zero or negative, and a negative n cast to size_t would
    // ask reserve for a huge size.
    if ((int) iw >= 13)
    {
        columns.reserve ((size_t) n);
        for (int i = 0; i < n; ++i)
            columns.push_back (bands->between (m.fromDisplay (d0 + i * (d1 - d0) / n),
                                               m.fromDisplay (d0 + (i + 1) * (d1 - d0) / n)));
    }
    wave::draw (g, columns, 8.0f, ih / 2.0f + 2.0f, 0.4f * ih, false, X (m.toDisplay (playhead)));

    if (m.grid != nullptr)
        for (const auto& check : m.grid->checks)
        {
            // Widened to 3 px so that a short stretch in a long track stays visible.
            const float x1 = X (m.toDisplay (check.from)), x2 = std::max (X (m.toDisplay (check.to)), x1 + 3.0f);
            g.setColour (juce::Colour (0x38FF8C1A));
            g.fillRect (x1, 4.0f, x2 - x1, ih - 4.0f);
            g.setColour (juce::Colour (0xFFFF8C1A));
            g.fillRect (x1, ih - 4.0f, x2 - x1, 4.0f);
        }

    const float left = std::max (X (view->visibleStart), 2.0f), right = std::min (X (view->visibleEnd), iw + 2.0f);
    const juce::Rectangle<float> window (left, 4.0f, std::max (right - left, 3.0f), ih - 4.0f);
    g.setColour (juce::Colour (0x1FFFB347));
    g.fillRoundedRectangle (window, 4.0f);
    g.setColour (juce::Colour (0xCCFFB347));
    g.drawRoundedRectangle (window, 4.0f, 1.2f);

    g.setColour (juce::Colour (0xFFFF3B30));
    g.fillRect (X (m.toDisplay (playhead)) - 0.75f, 4.0f, 1.5f, ih - 4.0f);
}

} // namespace tc
