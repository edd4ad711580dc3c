/*
 * Draws a framed card with an emblem, three texts and one button that hides it. The geometry comes
 * from two static functions: resized() places the button by rogerBounds(), and paint() asks
 * textRows() for the text boxes, passing the button's current width so the texts stop short of it.
 */
#include "ui/notices/VocalNotice.h"

#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"

#include <algorithm>

namespace tc
{

VocalNotice::VocalNotice() : roger (tr ("ROGER THAT"))
{
    roger.setColour (juce::TextButton::buttonColourId, space::amber);
    roger.setWantsKeyboardFocus (false);
    roger.onClick = [this] { setVisible (false); };
    addAndMakeVisible (roger);
}

// The button keeps its 128 x 40 size on any card. On 600 x 120 it lands at x 449, y 40. On a
// narrow card it is centred on the slot that remains: at width 100 the slot is 54 px wide, from 23
// to 77, and the button runs from -14 to 114.
juce::Rectangle<int> VocalNotice::rogerBounds (int w, int h)
{
    const int W = std::max (32, w - 14);
    const int d = std::min (W - 32, 128);
    const int H = std::max (0, h - 14);
    return { W - 9 - d - (128 - d) / 2, 7 + (H - 40) / 2, 128, 40 };
}

// On 600 x 120 with a 128 px button the column is 382 px wide and ends at 433, 16 px before the
// button; the paragraph gets the 42 px left below the other two rows.
VocalNotice::TextRows VocalNotice::textRows (int w, int h, int rogerWidth)
{
    const int W = std::max (0, w - 14);
    const int H = std::max (0, h - 14);
    const int width = std::max (0, std::max (0, W - 36) - 26 - (rogerWidth + 14));
    juce::Rectangle<int> column (51, 19, width, std::max (0, H - 24));
    TextRows rows;
    rows.callSign = column.removeFromTop (14);
    rows.title = column.removeFromTop (26);
    rows.paragraph = column;
    return rows;
}

void VocalNotice::resized()
{
    roger.setBounds (rogerBounds (getWidth(), getHeight()));
}

void VocalNotice::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour (0x73000000));
    g.fillRoundedRectangle ({ 0.0f, 4.0f, w, h }, 12.0f);
    space::drawMetal (g, { 0.0f, 0.0f, w, h }, 12.0f, 1.0f);

    const juce::Rectangle<float> card (7.0f, 7.0f, std::max (0.0f, w - 14.0f), std::max (0.0f, h - 14.0f));
    g.setColour (juce::Colour (0xF20D0E10));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (juce::Colour (0x73FFB347));
    g.drawRoundedRectangle (card, 8.0f, 1.0f);

    // Five discs of 32, 27, 22, 17 and 12 px share the centre (31, 31). The largest goes first, so
    // the translucent layers build up towards the opaque core.
    const juce::uint32 emblem[] = { 0x12FFB347, 0x24FFB347, 0x36FFB347, 0x47FFB347, 0xFFFFB347 };
    for (int i = 0; i < 5; ++i)
    {
        const float d = 32.0f - 5.0f * (float) i;
        g.setColour (juce::Colour (emblem[i]));
        g.fillEllipse (31.0f - d / 2, 31.0f - d / 2, d, d);
    }

    const auto rows = textRows (getWidth(), getHeight(), roger.getWidth());
    g.setColour (juce::Colour (0xCCFFB347));
    g.setFont (space::font (11.5f));
    g.drawText (tr ("INCOMING TRANSMISSION"), rows.callSign, juce::Justification::centredLeft, false);
    g.setColour (space::colours::gold);
    g.setFont (space::font (19.0f));
    g.drawText (tr ("Vocal on board!"), rows.title, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xFFECE6DA));
    g.setFont (space::font (14.0f));
    g.drawFittedText (tr ("Heads up, pilot: Tactora flies best on music with rhythm and a beat. A bare vocal is tricky "
                          "cargo, so there's no guarantee, but plenty of them land right on the 1. Give it a spin with "
                          "the metronome before you jump to lightspeed!"),
                      rows.paragraph, juce::Justification::topLeft, 4, 1.0f);
}

} // namespace tc
