/*
 * Paints the hardware look from gradients, fills and thin strokes. drawBay and drawScreen build on
 * the same steps: a drawMetal plate, a dark inner screen laid over it, and drawScrew in the
 * corners. Later layers cover earlier ones, so the order of calls is part of the picture. Sizes
 * are fixed distances from the given area, with inner widths and heights held at zero or more. The
 * grain tile is the one image kept between calls.
 */
#include "space/Drawing.h"

#include "space/Colours.h"
#include "space/Fonts.h"

#include <cmath>

namespace tc::space
{
namespace
{
const juce::Colour engraving { 0xFF15171C };
} // namespace

namespace detail
{
juce::Colour atAlpha (juce::Colour c, float a)
{
    // The clamp is needed because callers pass products, such as 0.1 times a glow that has no
    // upper limit here, and withAlpha expects 0 to 1.
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, a));
}

juce::Image makeGrainTile()
{
    juce::Image tile (juce::Image::ARGB, 256, 256, true, juce::SoftwareImageType());
    juce::Random random (22434);
    juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < 256; ++y)
    {
        for (int x = 0; x < 256; ++x)
        {
            // Each pixel takes two numbers, first for black or white, then for strength. Another
            // order or count of draws would change the whole tile.
            const auto u = random.nextFloat();
            const auto v = random.nextFloat();
            // Cubing keeps most grains faint: v = 0.5 gives 4, v = 0.9 gives 24, and the highest
            // possible alpha is 33.
            const auto alpha = (juce::uint8) (34.0f * v * v * v);
            pixels.setPixelColour (x, y, (u >= 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        }
    }
    return tile;
}

const juce::Image& grainTile()
{
    static const juce::Image tile = makeGrainTile();
    return tile;
}

juce::Rectangle<float> bayScreen (juce::Rectangle<float> a)
{
    // A 9 pixel frame on each side: a 200 x 100 area at the origin gives a screen at 9, 9 of 182 x
    // 82.
    return { a.getX() + 9.0f, a.getY() + 9.0f, juce::jmax (a.getWidth() - 18.0f, 0.0f),
             juce::jmax (a.getHeight() - 18.0f, 0.0f) };
}

juce::Rectangle<float> bayTitlePlate (juce::Rectangle<float> area, float titleWidth)
{
    const auto screen = bayScreen (area);
    // The 28 extra pixels hold the lamp and the margins. In a 200 wide area at the origin, a 40
    // wide title gives a 68 wide plate from x = 113 to 181, 10 short of the screen's right edge at
    // 191.
    const auto pw = titleWidth + 28.0f;
    return { screen.getRight() - pw - 10.0f, area.getY() + 17.0f, pw, 18.0f };
}
} // namespace detail

void drawScrew (juce::Graphics& g, juce::Point<float> c, float r)
{
    const juce::Rectangle<float> head (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    g.setGradientFill ({ juce::Colour (0xFFB9C0CC), c.x - r, c.y - r, juce::Colour (0xFF3D424D), c.x + r, c.y + r, false });
    g.fillEllipse (head);
    g.setColour (engraving);
    g.drawEllipse (head, 0.8f);
    // The slot, tilted up to the right; its ends lie about 0.76 r from the centre, inside the
    // head.
    g.drawLine (c.x - 0.7f * r, c.y + 0.3f * r, c.x + 0.7f * r, c.y - 0.3f * r, 1.0f);
}

void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                   juce::Colour colour, juce::Justification justification, float glow, bool brand)
{
    g.setFont (brand ? brandFont (height) : font (height));
    if (glow > 0.0f)
    {
        g.setColour (detail::atAlpha (colour, 0.1f * glow));
        // Three distances in four directions make the twelve copies. They overlap most near the
        // letters, so the glow fades outwards, and the sharp text goes on top at the end.
        for (const auto d : { 4.2f, 2.8f, 1.4f })
            for (const auto shift : { juce::Point<float> (-d, 0.0f), juce::Point<float> (d, 0.0f),
                                      juce::Point<float> (0.0f, -d), juce::Point<float> (0.0f, d) })
                g.drawText (text, area + shift, justification, false);
    }
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void drawRing (juce::Graphics& g, juce::Point<float> c, float r, float thickness, float alpha)
{
    juce::ColourGradient ring (detail::atAlpha (juce::Colour (0xFFF7C824), alpha), c.x, c.y - r,
                               detail::atAlpha (juce::Colour (0xFF4A8FE0), alpha), c.x, c.y + r, false);
    ring.addColour (0.5, detail::atAlpha (juce::Colour (0xFFA39C8E), alpha));
    g.setGradientFill (ring);
    juce::Path circle;
    circle.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    // The stroke is centred on the radius: r = 20 with thickness 4 covers 18 to 22.
    g.strokePath (circle, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void drawMetal (juce::Graphics& g, juce::Rectangle<float> area, float k, float brightness)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setGradientFill ({ juce::Colour (0xFF5E6166).withMultipliedBrightness (brightness), x, y,
                         juce::Colour (0xFF1E2023).withMultipliedBrightness (brightness), x, y + h, false });
    g.fillRoundedRectangle (area, k);

    // Reseeded from the position: the same plate repaints the same, without storage.
    juce::Random random ((juce::int64) (13.0f * x + 7.0f * y));
    // The streaks are inset by half the corner size, to keep them off the rounded corners.
    const auto left = x + k / 2.0f, right = x + w - k / 2.0f;
    for (int row = 1;; ++row)
    {
        const auto s = y + 2.0f * (float) row;
        // Rows lie 2 pixels apart and stop 2 short of the bottom: a plate 18 high gets seven, at 2
        // to 14. The negated test also ends the loop if the height is not a number.
        if (! (s < y + h - 2.0f))
            break;
        g.setColour (detail::atAlpha (juce::Colours::white, 0.015f + 0.025f * random.nextFloat()));
        // Truncating puts a streak on a whole coordinate, so a plate at a fractional y does not
        // smear it over two rows.
        if (right > left)
            g.fillRect (juce::Rectangle<float> (left, std::trunc (s), right - left, 1.0f));
    }

    g.setColour (detail::atAlpha (juce::Colours::white, 0.18f * brightness));
    g.drawLine (x + k, y + 0.75f, x + w - k, y + 0.75f, 1.0f);
    // The outline comes last, over the ends of the streaks and the highlight.
    g.setColour (juce::Colour (0xFF07080C));
    g.drawRoundedRectangle (area, k, 1.0f);
}

void drawBay (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, juce::Colour colour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    drawMetal (g, area, 10.0f, 0.95f);

    const auto screen = detail::bayScreen (area);
    g.setGradientFill ({ juce::Colour (0xFF09090A), screen.getX(), screen.getY(), juce::Colour (0xFF121315),
                         screen.getX(), screen.getBottom(), false });
    g.fillRoundedRectangle (screen, 6.0f);
    // A shadow under the screen's upper edge. It has faded out after 14 pixels, so the lower end
    // of the 16 pixel strip leaves no visible edge.
    g.setGradientFill ({ juce::Colour (0x99000000), screen.getX(), screen.getY(), juce::Colour (0x00000000),
                         screen.getX(), screen.getY() + 14.0f, false });
    g.fillRoundedRectangle (screen.withHeight (16.0f), 6.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x2E));
    g.drawRoundedRectangle (screen, 6.0f, 1.0f);

    // Centred 5 pixels in with radius 2.6, the screws reach 7.6 and stay on the 9 pixel frame.
    for (const auto p : { juce::Point<float> (x + 5.0f, y + 5.0f), juce::Point<float> (x + w - 5.0f, y + 5.0f),
                          juce::Point<float> (x + 5.0f, y + h - 5.0f), juce::Point<float> (x + w - 5.0f, y + h - 5.0f) })
        drawScrew (g, p, 2.6f);

    if (title.isEmpty())
        return;
    // The same font measures and draws the title; with two different ones the plate would not fit
    // its text.
    const auto titleFont = font (10.5f);
    const auto plate = detail::bayTitlePlate (area, textWidth (titleFont, title));
    const auto px = plate.getX(), py = plate.getY();
    drawMetal (g, plate, 3.0f, 1.3f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x59));
    // The halo and the lamp share the centre px + 8.5, py + 9, the middle of the 18 pixel plate
    // height.
    g.fillEllipse (px + 4.0f, py + 4.5f, 9.0f, 9.0f);
    g.setColour (colour);
    g.fillEllipse (px + 6.0f, py + 6.5f, 5.0f, 5.0f);
    g.setFont (titleFont);
    g.setColour (engraving);
    // The text starts right of the lamp and gets 6 pixels more than its measured width.
    g.drawText (title, juce::Rectangle<float> (px + 16.0f, py + 0.5f, juce::jmax (plate.getWidth() - 22.0f, 0.0f), 18.0f),
                juce::Justification::centred, false);
}

void drawScreen (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    drawMetal (g, area, 14.0f, 0.85f);
    for (const auto p : { juce::Point<float> (x + 8.0f, y + 8.0f), juce::Point<float> (x + w - 8.0f, y + 8.0f),
                          juce::Point<float> (x + 8.0f, y + h - 8.0f), juce::Point<float> (x + w - 8.0f, y + h - 8.0f) })
        drawScrew (g, p, 3.0f);

    // The 12 pixel frame leaves room for the screws, which reach 11 pixels in.
    const juce::Rectangle<float> inner (x + 12.0f, y + 12.0f, juce::jmax (w - 24.0f, 0.0f), juce::jmax (h - 24.0f, 0.0f));
    g.setGradientFill ({ juce::Colour (0xFF08090A), inner.getX(), inner.getY(), juce::Colour (0xFF121315),
                         inner.getX(), inner.getBottom(), false });
    g.fillRoundedRectangle (inner, 8.0f);
    g.setColour (amber.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (inner, 8.0f, 1.2f);
}

void drawGrain (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    // The opacity scales the tile's own alpha. The fixed origin makes the grain of neighbouring
    // areas join without a seam.
    g.setTiledImageFill (detail::grainTile(), 0, 0, juce::jlimit (0.0f, 1.0f, alpha));
    g.fillRect (area);
}

} // namespace tc::space
