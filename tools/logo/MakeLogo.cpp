// Draws the Quillmoor mark into a PNG at build time: the look's gold-to-blue ring around
// one bar of four beats, the 1 standing taller in orange.
#include <juce_graphics/juce_graphics.h>

#include <cstdio>

namespace
{
// Every measure is a fraction of size, so the mark keeps its proportions at any resolution. Later
// shapes cover earlier ones, which makes the drawing order part of the picture.
juce::Image drawMark (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto s = (float) size;
    const auto c = s * 0.5f;

    const juce::Rectangle<float> tile (0.0f, 0.0f, s, s);
    g.setGradientFill ({ juce::Colour (0xFF1D2024), c, 0.0f, juce::Colour (0xFF111316), c, s, false });
    g.fillRoundedRectangle (tile, s * 0.19f);

    const auto r = s * 0.34f, thickness = s * 0.05f;
    // The gradient runs from the top of the ring to its bottom, with the grey stop halfway down.
    juce::ColourGradient ring (juce::Colour (0xFFF7C824), c, c - r, juce::Colour (0xFF4A8FE0), c, c + r, false);
    ring.addColour (0.5, juce::Colour (0xFFA39C8E));
    g.setGradientFill (ring);
    juce::Path circle;
    circle.addEllipse (c - r, c - r, 2.0f * r, 2.0f * r);
    g.strokePath (circle, juce::PathStrokeType (thickness));

    // One bar: the 1 tallest, the third beat a little taller than the off beats.
    const float heights[] = { 0.3f, 0.16f, 0.22f, 0.16f };
    const auto barW = s * 0.062f, gap = s * 0.052f;
    // Four bars and three gaps take 0.404 of the width, about 207 pixels at 512; starting half of
    // that left of the centre keeps the group centred.
    const auto totalW = 4.0f * barW + 3.0f * gap;
    // The bars share this baseline and grow upwards, so their height is subtracted from it: the
    // tallest spans 0.37 to 0.67 of the image.
    const auto baseY = c + s * 0.17f;
    for (int i = 0; i < 4; ++i)
    {
        const auto h = heights[i] * s;
        const auto x = c - totalW * 0.5f + (float) i * (barW + gap);
        g.setColour (i == 0 ? juce::Colour (0xFFFF8C1A) : juce::Colour (0xFFFFB347));
        g.fillRoundedRectangle ({ x, baseY - h, barW, h }, barW * 0.5f);
    }

    // The lamp above the 1.
    const auto lampR = s * 0.028f;
    // Centred over the first bar; its middle lies 0.06 of the size above that bar's top, at 0.31.
    const auto lampX = c - totalW * 0.5f + barW * 0.5f;
    const auto lampY = baseY - heights[0] * s - s * 0.06f;
    // The glow has twice the lamp's radius and about 30% opacity, and is drawn first so the solid
    // lamp sits on top.
    g.setColour (juce::Colour (0x4C8FE07A));
    g.fillEllipse (lampX - 2.0f * lampR, lampY - 2.0f * lampR, 4.0f * lampR, 4.0f * lampR);
    g.setColour (juce::Colour (0xFF8FE07A));
    g.fillEllipse (lampX - lampR, lampY - lampR, 2.0f * lampR, 2.0f * lampR);
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: MakeLogo OUT.png\n");
        return 2;
    }
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    // Written next to the target and moved at the end, so a failed write leaves an existing PNG as
    // it was.
    const auto temp = out.getSiblingFile (out.getFileName() + ".part");
    {
        // The inner scope closes the stream, flushing its last bytes, before the file is moved.
        // JUCE opens an existing file at its end, hence the rewind and truncate in case a .part
        // file was left behind.
        juce::FileOutputStream stream (temp);
        if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk())
            return 1;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (drawMark (512), stream))
            return 1;
    }
    return temp.moveFileTo (out) ? 0 : 1;
}
