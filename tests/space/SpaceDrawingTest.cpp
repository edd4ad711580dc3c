/*
 * Draws the space theme's shapes into in-memory images and checks the resulting pixels, along with
 * the helper geometry behind them. Most tests render twice, changing one thing such as position,
 * glow or alpha, and compare the two pictures through the pixel helpers at the top. Drawing
 * happens in an inner scope, so the graphics context is gone before the image is read. The grain
 * tile is also held to a stored hash, which ties the test to the exact random sequence.
 */
#include "text/Translations.h"
#include "space/Drawing.h"
#include "space/Fonts.h"

#include <gtest/gtest.h>

namespace
{
using namespace tc::space;

// The value the hash loop over the whole grain tile must end on. It depends on the seed, the order
// of the random draws, the alpha rule and the order in which pixels are visited, so a deliberate
// change to one of these needs a new value here.
constexpr juce::uint64 grainFingerprint = 3980799446112773400ull;

juce::Image blank (int w = 200, int h = 120)
{
    // The true clears the image, so a pixel that nothing painted has alpha 0, which allClear
    // relies on. The software type keeps the pixels in plain memory whatever the platform's native
    // image type is.
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

bool allClear (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST (SpaceDrawing, AlphaIsReplacedAndClamped)
{
    const juce::Colour c (0x80FF8C1A);
    // Out-of-range values clamp to 0 and 255, and 0.5 gives 127.5, rounded up to 128. The 0.2 case
    // tells replacing from multiplying: 0.2 * 255 = 51, while scaling the colour's own alpha of
    // 128 would give about 26.
    const std::pair<float, juce::uint8> cases[] = { { -1.0f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 0.2f, 51 }, { 1.0f, 255 }, { 7.0f, 255 } };
    for (const auto& [a, expected] : cases)
    {
        const auto out = detail::atAlpha (c, a);
        EXPECT_EQ (out.getAlpha(), expected) << a;
        // With both alphas forced to 255, this compares red, green and blue alone.
        EXPECT_EQ (out.withAlpha ((juce::uint8) 0xFF), c.withAlpha ((juce::uint8) 0xFF));
    }
}

TEST (SpaceDrawing, GrainTileIsTheSameEveryRun)
{
    const auto tile = detail::makeGrainTile();
    ASSERT_EQ (tile.getWidth(), 256);
    ASSERT_EQ (tile.getHeight(), 256);
    EXPECT_TRUE (samePixels (tile, detail::makeGrainTile(), tile.getBounds()));
    EXPECT_TRUE (samePixels (tile, detail::grainTile(), tile.getBounds()));

    // The first pixels come straight from the generator seeded with 22434.
    juce::Random random (22434);
    for (int x = 0; x < 8; ++x)
    {
        // The order of the draws matters: u, taken first, picks white or black, and v sets the
        // alpha. For v = 0.5 the alpha is 34 * 0.125 = 4.25, cut to 4.
        const auto u = random.nextFloat(), v = random.nextFloat();
        const auto pixel = tile.getPixelAt (x, 0);
        EXPECT_EQ (pixel.getAlpha(), (int) (34.0f * v * v * v)) << x;
        // A pixel with alpha 0 keeps no colour, so there is nothing to compare.
        if (pixel.getAlpha() > 0)
        {
            EXPECT_EQ (pixel.getRed(), u >= 0.5f ? 255 : 0) << x;
        }
    }

    // A fingerprint of the whole tile, so a change of generator or rule shows.
    juce::uint64 hash = 1469598103934665603ull;
    int maxAlpha = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto p = tile.getPixelAt (x, y);
            maxAlpha = juce::jmax (maxAlpha, (int) p.getAlpha());
            // Unsigned arithmetic wraps at 64 bits by definition. Since each step feeds the next,
            // the same pixels visited in another order would give another hash.
            hash = (hash ^ p.getARGB()) * 1099511628211ull;
        }
    // nextFloat stays below 1, so 34 * v * v * v stays below 34 and truncates to 33 at most.
    EXPECT_LE (maxAlpha, 33);
    EXPECT_EQ (hash, grainFingerprint);
}

TEST (SpaceDrawing, GrainIsAnchoredAtTheOrigin)
{
    auto a = blank (300, 300), b = blank (300, 300);
    {
        juce::Graphics g (a);
        drawGrain (g, { 0, 0, 300, 300 }, 1.0f);
    }
    {
        juce::Graphics g (b);
        drawGrain (g, { 40, 40, 100, 100 }, 1.0f);
    }
    // Inside the smaller area both pictures must match, which holds only if the tile starts at the
    // image's origin and not at the corner of the area being filled.
    EXPECT_TRUE (samePixels (a, b, { 40, 40, 100, 100 }));
    // The tile repeats every 256 pixels.
    for (int x = 0; x < 44; ++x)
        EXPECT_EQ (a.getPixelAt (x, 3).getARGB(), a.getPixelAt (x + 256, 3).getARGB());
}

TEST (SpaceDrawing, GlowTextWithoutGlowIsDrawnOnce)
{
    tc::setCurrentLanguage (0);
    const juce::Rectangle<float> area (10, 10, 180, 40);
    for (const auto glow : { 0.0f, -2.0f })
    {
        // The half-transparent colour makes a second pass visible: drawing twice at alpha 0x80
        // would leave about 75% coverage instead of 50%, and the pictures would differ.
        auto a = blank(), b = blank();
        {
            juce::Graphics g (a);
            drawGlowText (g, "TEMPO 128", area, 20, juce::Colour (0x80FFC65C), juce::Justification::centred, glow, false);
        }
        {
            juce::Graphics g (b);
            g.setFont (font (20));
            g.setColour (juce::Colour (0x80FFC65C));
            g.drawText ("TEMPO 128", area, juce::Justification::centred, false);
        }
        EXPECT_TRUE (samePixels (a, b, a.getBounds())) << glow;
    }

    // Glow at 10 or more: every layer opaque, so the glow reaches full colour beside the text.
    auto strong = blank();
    {
        juce::Graphics g (strong);
        drawGlowText (g, "I", area, 20, juce::Colour (0xFFFF0000), juce::Justification::centred, 12.0f, true);
    }
    int opaque = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            opaque += strong.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
    EXPECT_GT (opaque, 0);
}

TEST (SpaceDrawing, RingAtZeroAlphaLeavesNoTrace)
{
    auto clear = blank(), solid = blank();
    {
        juce::Graphics g (clear);
        drawRing (g, { 60, 60 }, 40, 6, 0.0f);
    }
    {
        juce::Graphics g (solid);
        drawRing (g, { 60, 60 }, 40, 6, 1.0f);
    }
    EXPECT_TRUE (allClear (clear));
    // Gold at the top, blue at the bottom, opaque.
    const auto top = solid.getPixelAt (60, 20), bottom = solid.getPixelAt (60, 99);
    EXPECT_EQ (top.getAlpha(), 255);
    EXPECT_GT (top.getRed(), top.getBlue());
    EXPECT_GT (bottom.getBlue(), bottom.getRed());
}

TEST (SpaceDrawing, MetalStreaksFollowThePlatesPosition)
{
    const auto plate = [] (juce::Rectangle<float> area, float k = 6.0f)
    {
        auto image = blank (400, 200);
        juce::Graphics g (image);
        drawMetal (g, area, k, 1.0f);
        return image;
    };
    // Repainting the same plate gives the same pixels.
    EXPECT_TRUE (samePixels (plate ({ 10, 10, 150, 80 }), plate ({ 10, 10, 150, 80 }), { 0, 0, 400, 200 }));

    // The same plate elsewhere gets other streaks: compare its inside pixel by pixel.
    const auto a = plate ({ 10, 10, 150, 80 }), b = plate ({ 210, 100, 150, 80 });
    // The second plate is shifted by (200, 90), so that offset pairs up matching pixels. The loop
    // stays a few pixels inside the plate to leave its edges out.
    int differing = 0;
    for (int y = 14; y < 86; ++y)
        for (int x = 20; x < 150; ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x + 200, y + 90) ? 1 : 0;
    EXPECT_GT (differing, 0);

    // No streaks on a plate 4 px high or less, nor when the corners leave no room: such
    // plates look the same wherever they are.
    struct Case
    {
        float w, h, k;
        bool same;
    };
    // Heights 4 and 3 meet the first rule, and a width of 10 with corners of 12 or 10 meets the
    // second. The 150 x 8 plate has room for streaks and must differ between the two places, which
    // shows that the comparison can fail.
    const Case cases[] = { { 150, 4, 2, true }, { 150, 3, 2, true }, { 10, 60, 12, true }, { 10, 60, 10, true },
                           { 150, 8, 2, false } };
    for (const auto& c : cases)
    {
        const auto here = plate ({ 10, 10, c.w, c.h }, c.k), there = plate ({ 210, 100, c.w, c.h }, c.k);
        bool same = true;
        for (int y = 0; y < (int) c.h; ++y)
            for (int x = 0; x < (int) c.w; ++x)
                same = same && here.getPixelAt (10 + x, 10 + y) == there.getPixelAt (210 + x, 100 + y);
        EXPECT_EQ (same, c.same) << c.w << " x " << c.h << ", corner " << c.k;
    }
}

TEST (SpaceDrawing, BayScreenAndTitlePlate)
{
    EXPECT_EQ (detail::bayScreen ({ 0, 0, 18, 50 }).getWidth(), 0.0f);
    // The screen is inset by 9 on each side. A 10 px bay would come out at -8, so the size stops
    // at 0 while the corner stays at (9, 9).
    EXPECT_EQ (detail::bayScreen ({ 0, 0, 10, 10 }), juce::Rectangle<float> (9, 9, 0, 0));
    const auto screen = detail::bayScreen ({ 20, 30, 300, 200 });
    EXPECT_EQ (screen, juce::Rectangle<float> (29, 39, 282, 182));
    const auto plate = detail::bayTitlePlate ({ 20, 30, 300, 200 }, 50);
    // The screen's right edge is 29 + 282 = 311, so the plate starts at 311 - 78 - 10 = 223, and
    // its top at 47 is 8 below the screen's top of 39.
    EXPECT_EQ (plate, juce::Rectangle<float> (screen.getRight() - 78 - 10, 47, 78, 18));

    // Without a title no lamp is lit: the title colour appears nowhere.
    const juce::Colour lamp (0xFF00FF00);
    for (const auto* title : { "", "OPEN" })
    {
        auto image = blank (340, 260);
        {
            juce::Graphics g (image);
            drawBay (g, { 20, 30, 300, 200 }, title, lamp);
        }
        bool lit = false;
        for (int y = 0; y < 260 && ! lit; ++y)
            for (int x = 0; x < 340 && ! lit; ++x)
                lit = image.getPixelAt (x, y) == lamp;
        EXPECT_EQ (lit, juce::String (title).isNotEmpty()) << title;
    }
}

} // namespace
