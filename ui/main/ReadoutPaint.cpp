// What the bay's first two panels show: FLIGHT DATA's tempo and readouts, ZOVO DRIVE's play
// position.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "ui/main/WindowLayout.h"
#include "text/LocaleFreeNumbers.h"

#include <algorithm>

namespace tc
{
namespace
{
// The same value as light in Readouts.cpp, so the play time matches the plain readout values.
const juce::Colour light { 0xFFECE6DA };

/** A panel's inner area: 24 px in from the sides, 20 px from the top and bottom. */
juce::Rectangle<float> inner (juce::Rectangle<float> panel)
{
    // The sizes stop at zero: a panel 300 px wide and 30 px high gives an area 252 px wide and 0
    // px high, not -10.
    return { panel.getX() + 24.0f, panel.getY() + 20.0f, std::max (panel.getWidth() - 48.0f, 0.0f),
             std::max (panel.getHeight() - 40.0f, 0.0f) };
}

/** A readout's value in its area: whole when it fits, else squeezed to at most 80 %, else
    its short form (smaller still when it must be), else cut with an ellipsis. */
void drawValue (juce::Graphics& g, const Readout& row, juce::Rectangle<float> area)
{
    // The steps are measured at 16 px. A value 200 px wide is drawn whole from 200 px of room,
    // squeezed from 160 px, and below that gives way to its short form or the ellipsis.
    const auto big = space::font (16.0f);
    const float vw = area.getWidth(), width = space::textWidth (big, row.value);
    g.setColour (row.colour);
    g.setFont (big);
    if (width <= vw)
        g.drawText (row.value, area, juce::Justification::centredLeft, false);
    else if (vw >= 0.8f * width)
        g.drawFittedText (row.value, area.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
    else if (row.shortForm.isNotEmpty())
    {
        // The short form has its own limit: at 100 px wide it keeps the 16 px font down to 80 px
        // of room and takes 13 px below that. The fitting on the next line can still squeeze it to
        // 75 %.
        if (vw < 0.8f * space::textWidth (big, row.shortForm))
            g.setFont (space::font (13.0f));
        g.drawFittedText (row.shortForm, area.toNearestInt(), juce::Justification::centredLeft, 1, 0.75f);
    }
    else
        g.drawText (row.value, area, juce::Justification::centredLeft, true);
}
} // namespace

// Paints from flightDataShown and computes no readout here; only the places of the rows and the
// room left by the keys are worked out at each paint.
void MainComponent::paintFlightData (juce::Graphics& g)
{
    const auto& f = flightDataShown;
    const auto in = inner (flightDataArea);
    const float ix = in.getX(), iy = in.getY(), iw = in.getWidth(), ih = in.getHeight();

    // The label takes its height first and the tempo gets what is left, up to 58 px. An inner
    // height of 50 px gives 16 and 34.
    const float lh = std::min (ih, 16.0f);
    g.setColour (space::colours::dim);
    g.setFont (space::font (12.0f));
    g.drawText (tr ("TEMPO"), juce::Rectangle<float> (ix, iy, iw, lh), juce::Justification::centredLeft, false);

    const float th = std::min (ih - lh, 58.0f);
    space::drawGlowText (g, f.tempo, { ix, iy + lh, iw, th }, 52.0f, f.tempoColour, juce::Justification::centredLeft, f.glow,
                         f.brandFont);
    if (f.showBpm)
    {
        // BPM starts 10 px after the tempo but leaves itself at least 40 px: in an inner width of
        // 252 px it starts no further than 212. Measuring in the brand font is right because
        // flightData sets showBpm and brandFont together.
        const float t = std::min (space::textWidth (space::brandFont (52.0f), f.tempo) + 10.0f, iw - 40.0f);
        g.setColour (space::colours::dim);
        g.setFont (space::font (16.0f));
        g.drawText ("BPM", juce::Rectangle<float> (ix + t, iy + lh + 22.0f, std::max (iw - t, 0.0f), std::max (th - 22.0f, 0.0f)),
                    juce::Justification::centredLeft, true);
    }

    const auto layout = currentLayout();
    const float labelWidth = std::min (iw, 92.0f);
    // The keys at the ends of rows 0, 3 and 4 keep the values off them.
    const juce::Button* rowKeys[] = { &meterButton, nullptr, nullptr, &markersButton, &nextButton };
    for (size_t k = 0; k < f.rows.size(); ++k)
    {
        const auto& row = f.rows[k];
        const float top = layout.rowsTop + (float) k * layout.rowHeight;
        g.setColour (space::colours::dim);
        g.setFont (space::font (12.0f));
        g.drawText (row.label, juce::Rectangle<float> (ix, top, labelWidth, layout.rowHeight), juce::Justification::centredLeft,
                    false);
        // A value ends at the inner edge, or 6 px before its row's key while that key is visible.
        // Rows without a key, or with a hidden one, keep the full width.
        float right = ix + iw;
        if (k < std::size (rowKeys) && rowKeys[k] != nullptr && rowKeys[k]->isVisible())
            right = std::min (right, (float) rowKeys[k]->getX() - 6.0f);
        drawValue (g, row, { ix + labelWidth, top, std::max (right - ix - labelWidth, 0.0f), layout.rowHeight });
    }
}

void MainComponent::paintZovoDrive (juce::Graphics& g)
{
    const auto area = zovoDriveArea;
    const auto in = inner (area);
    const float iw = in.getWidth(), ih = in.getHeight();
    // At most 46 px, less only when the panel's inner height is smaller. The line with the
    // duration starts right below.
    const float tH = std::min ({ ih, 92.0f, 46.0f });
    // The text starts 132 px from the panel's edge, which is 108 px into the inner area, so this
    // width ends it at the inner right edge.
    const float textWidth = std::max (iw - 108.0f, 0.0f);

    space::drawGlowText (g, timeText (track.isOpen() ? player.position() : 0.0),
                         { area.getX() + 132.0f, area.getY() + 26.0f, textWidth, std::max (tH - 6.0f, 0.0f) }, 34.0f, light,
                         juce::Justification::centredLeft, 0.6f, true);
    g.setColour (space::colours::dim);
    g.setFont (space::font (13.0f));
    // This line gets up to 20 px of what the time leaves: with an inner height of 50 px, 46 go to
    // the time and 4 remain here.
    g.drawText (tr ("of %1", timeText (track.duration())),
                juce::Rectangle<float> (area.getX() + 132.0f, in.getY() + tH, textWidth, std::min (std::min (ih, 92.0f) - tH, 20.0f)),
                juce::Justification::centredLeft, true);
    paintMusicLabel (g);
}

} // namespace tc
