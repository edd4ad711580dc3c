/*
 * Paints the look's key cap in amber, then lays a triangle and a "1" over it. The layout depends
 * on nothing but size and side, so it can be worked out without a Graphics.
 */
#include "space/OneButton.h"

#include "space/Colours.h"
#include "space/Fonts.h"

namespace tc::space
{

namespace detail
{
OneGlyph oneGlyph (float width, float height, bool earlier)
{
    const auto h = juce::jmax (height - 12.0f, 0.0f);
    const auto t = 0.62f * h;
    const auto w = juce::jmax (width - 16.0f, 0.0f);
    // The 2 px is the gap between triangle and text. At 60 x 32, h is 20, t 12.4 and the box 29.6
    // wide: pointing later, the text ends at 37.6 and the base starts at 39.6.
    const auto boxWidth = juce::jmax (w - 2.0f - t, 0.0f);
    if (earlier)
        return { { 8.0f + t, 6.0f }, { 8.0f + t, 6.0f + h }, { 8.0f, 6.0f + h / 2.0f }, { t + 10.0f, 6.0f, boxWidth, h } };
    const auto x0 = 8.0f + w - t;
    return { { x0, 6.0f }, { x0, 6.0f + h }, { x0 + t, 6.0f + h / 2.0f }, { 8.0f, 6.0f, boxWidth, h } };
}

juce::Colour glyphColour (bool highlighted)
{
    return highlighted ? amber.brighter (0.35f) : amber;
}
} // namespace detail

OneButton::OneButton (const juce::String& name, bool earlierSide)
    : juce::Button (name), earlier (earlierSide)
{
}

void OneButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, amber, highlighted, down);
    const auto glyph = detail::oneGlyph ((float) getWidth(), (float) getHeight(), earlier);
    g.setColour (detail::glyphColour (highlighted));
    juce::Path triangle;
    triangle.addTriangle (glyph.a, glyph.b, glyph.tip);
    g.fillPath (triangle);
    g.setFont (font (1.05f * glyph.textBox.getHeight()));
    g.drawText ("1", glyph.textBox, juce::Justification::centred, true);
}

} // namespace tc::space
