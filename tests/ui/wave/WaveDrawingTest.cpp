#include "ui/wave/WaveDrawing.h"

#include <gtest/gtest.h>

#include <map>

#include <vector>

namespace
{
using tc::WaveBands;
namespace wave = tc::wave;

constexpr juce::uint32 background = 0xFF111316;

// Sets the process-wide style for one test and puts the default back.
struct Style
{
    explicit Style (int style) { wave::chosenStyle = style; }
    ~Style() { wave::chosenStyle = 0; }
};

juce::Image canvas (int w = 60, int h = 100, juce::uint32 fill = background)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (fill));
    return image;
}

juce::Image drawn (const std::vector<WaveBands::Column>& columns, bool glow = false, float shadeTo = -1e9f,
                   float scale = 1.0f, juce::uint32 fill = background)
{
    auto image = canvas (60, 100, fill);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    wave::draw (g, columns, 10.0f, 50.0f, 40.0f, glow, shadeTo);
    return image;
}

WaveBands::Column column (float low, float mid, float high, float full = 0.0f, float r = 0.0f, float gr = 0.0f,
                          float b = 0.0f)
{
    return { low, mid, high, full, r, gr, b };
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

TEST (WaveDrawing, BarWidthFillsFractionalScales)
{
    struct Case
    {
        float scale;
        bool last;
        float width;
    };
    const Case cases[] = { { 1.0f, false, 1.0f }, { 2.0f, false, 1.0f }, { 2.0f, true, 1.0f },
                           { 1.5f, false, 1.5f }, { 1.5f, true, 1.0f }, { 1.25f, false, 1.5f },
                           { 2.005f, false, 1.0f }, { 1.02f, false, 1.5f } };
    for (const auto& c : cases)
        EXPECT_EQ (wave::detail::barWidth (c.scale, c.last), c.width) << c.scale << " " << c.last;
}

TEST (WaveDrawing, RgbBarsTakeTheColumnColourAndADarkerCore)
{
    const Style rgb (1);
    // full 0.5 of 40 px: the bar reaches 20 px each way, its core 11.
    const auto image = drawn ({ column (0, 0, 0, 0.5f, 1.0f, 0.5f, 0.0f), column (0, 0, 0, 0.5f, 0.0f, 0.0f, 1.0f) });
    const juce::Colour orange (255, 128, 0);
    EXPECT_TRUE (near (image.getPixelAt (10, 32), orange, 1));
    EXPECT_TRUE (near (image.getPixelAt (10, 67), orange, 1));
    EXPECT_TRUE (near (image.getPixelAt (10, 50), orange.withMultipliedBrightness (0.84f), 1));
    EXPECT_TRUE (near (image.getPixelAt (11, 32), juce::Colour (0, 0, 255), 1));
    EXPECT_EQ (image.getPixelAt (10, 28).getARGB(), background);   // above the bar
    EXPECT_EQ (image.getPixelAt (12, 50).getARGB(), background);   // right of the last column
}

TEST (WaveDrawing, RgbLeavesNoSeamsOnAFractionalScale)
{
    const Style rgb (1);
    const std::vector<WaveBands::Column> columns (4, column (0, 0, 0, 0.5f, 1.0f, 1.0f, 1.0f));
    // At 1.5 the logical bars 10..14 cover physical 15..21, the last bar one logical pixel
    // wide. Row 48 is logical 32, outside the darker core.
    const auto image = drawn (columns, false, -1e9f, 1.5f);
    for (int x = 15; x < 21; ++x)
        EXPECT_GT (brightness (image.getPixelAt (x, 48)), 3 * 250) << x;
    EXPECT_LT (brightness (image.getPixelAt (21, 48)), 3 * 200);   // half covered: not widened
    EXPECT_EQ (image.getPixelAt (22, 48).getARGB(), background);
}

TEST (WaveDrawing, ThreeBandsStackLowMidHigh)
{
    const Style bands (0);
    const std::vector<WaveBands::Column> columns (20, column (1.0f, 1.0f, 1.0f));
    const auto image = drawn (columns);
    // Near each band's edge its edge colour shows, at the centre the high band's centre.
    EXPECT_TRUE (near (image.getPixelAt (15, 11), juce::Colour (0xFFE0571F), 24));   // low reaches 40 px
    EXPECT_TRUE (near (image.getPixelAt (15, 16), juce::Colour (0xFFFFB347), 24));   // mid 34.4
    EXPECT_TRUE (near (image.getPixelAt (15, 26), juce::Colour (0xFFFFF6E3), 24));   // high 24.8
    EXPECT_TRUE (near (image.getPixelAt (15, 50), juce::Colour (0xFFE6D6B8), 4));
    EXPECT_EQ (image.getPixelAt (15, 8).getARGB(), background);
    EXPECT_EQ (image.getPixelAt (15, 92).getARGB(), background);
}

TEST (WaveDrawing, ThreeBandHeightsFollowEachColumn)
{
    const Style bands (0);
    std::vector<WaveBands::Column> columns (20, column (0.0f, 0.0f, 0.0f));
    columns[5] = column (0.5f, 0.0f, 0.0f);   // 20 px of low at x = 15.5
    const auto image = drawn (columns);
    EXPECT_NE (image.getPixelAt (15, 32).getARGB(), background);
    EXPECT_NE (image.getPixelAt (15, 67).getARGB(), background);
    EXPECT_EQ (image.getPixelAt (15, 27).getARGB(), background);
    EXPECT_EQ (image.getPixelAt (25, 40).getARGB(), background);   // a silent column draws nothing
}

TEST (WaveDrawing, GlowOutlinesTheBands)
{
    const Style bands (0);
    const std::vector<WaveBands::Column> columns (20, column (0.5f, 0.0f, 0.0f));
    const auto plain = drawn (columns, false), glowing = drawn (columns, true);
    // Two pixels above the low band's top edge (y = 30) only the glow reaches.
    EXPECT_EQ (plain.getPixelAt (20, 28).getARGB(), background);
    EXPECT_GT (glowing.getPixelAt (20, 28).getRed(), juce::Colour (background).getRed());
}

// The glow is painted as spans per pixel column: a flat band's stroke is 2w high around its
// edge above and below, a band too low to part them is one span, and no pixel of a column
// is painted twice (the strokes' alpha would add up).
TEST (WaveDrawing, GlowSpansCoverTheStrokeOnce)
{
    const float centre = 50.0f, half = 40.0f, w = 2.5f;
    struct Case
    {
        const char* name;
        float value;
        bool parted;
    };
    const Case cases[] = { { "a flat band", 0.5f, true }, { "a band near the centre line", 0.05f, false } };
    for (const auto& c : cases)
    {
        const std::vector<WaveBands::Column> columns (20, column (c.value, 0.0f, 0.0f));
        const auto spans = wave::detail::glowSpans (columns, &WaveBands::Column::low, 0.0f, centre, half, 1.0f, w);
        std::map<float, std::vector<wave::detail::GlowSpan>> byColumn;
        for (const auto& s : spans)
            byColumn[s.x].push_back (s);
        const float edge = c.value * half;
        const auto& middle = byColumn[10.0f];
        if (c.parted)
        {
            ASSERT_EQ (middle.size(), 2u) << c.name;
            EXPECT_FLOAT_EQ (middle[0].top, centre - edge - w) << c.name;
            EXPECT_FLOAT_EQ (middle[0].bottom, centre - edge + w) << c.name;
            EXPECT_FLOAT_EQ (middle[1].top, centre + edge - w) << c.name;
            EXPECT_FLOAT_EQ (middle[1].bottom, centre + edge + w) << c.name;
        }
        else
        {
            ASSERT_EQ (middle.size(), 1u) << c.name;
            EXPECT_FLOAT_EQ (middle[0].top, centre - edge - w) << c.name;
            EXPECT_FLOAT_EQ (middle[0].bottom, centre + edge + w) << c.name;
        }
        for (const auto& [x, list] : byColumn)
            for (size_t i = 1; i < list.size(); ++i)
                EXPECT_LE (list[i - 1].bottom, list[i].top) << c.name << " at " << x;
        // The ends close on the centre line, so the stroke runs down to it there.
        ASSERT_FALSE (byColumn[0.0f].empty()) << c.name;
        EXPECT_LE (byColumn[0.0f].front().top, centre - edge) << c.name;
        EXPECT_GE (byColumn[0.0f].back().bottom, centre + edge) << c.name;
    }
}

TEST (WaveDrawing, ShadeCoversExactlyTheColumnsLeftOfIt)
{
    const std::vector<WaveBands::Column> columns (20, column (1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f));
    for (const int style : { 0, 1 })
    {
        const Style s (style);
        const auto unshaded = drawn (columns, false, -1e9f, 1.0f, 0xFFFFFFFF);
        const auto atX = drawn (columns, false, 10.0f, 1.0f, 0xFFFFFFFF);
        const auto past = drawn (columns, false, 500.0f, 1.0f, 0xFFFFFFFF);
        const auto part = drawn (columns, false, 15.0f, 1.0f, 0xFFFFFFFF);
        for (int x = 0; x < 60; ++x)
            EXPECT_EQ (atX.getPixelAt (x, 50), unshaded.getPixelAt (x, 50)) << style << " " << x;
        EXPECT_LT (brightness (past.getPixelAt (29, 50)), brightness (unshaded.getPixelAt (29, 50))) << style;
        EXPECT_EQ (past.getPixelAt (30, 50), unshaded.getPixelAt (30, 50)) << style;   // past the 20 columns
        EXPECT_LT (brightness (past.getPixelAt (29, 9)), 3 * 255) << style;   // one pixel above halfHeight
        EXPECT_EQ (past.getPixelAt (29, 8), unshaded.getPixelAt (29, 8)) << style;
        EXPECT_LT (brightness (part.getPixelAt (14, 50)), brightness (unshaded.getPixelAt (14, 50))) << style;
        EXPECT_EQ (part.getPixelAt (15, 50), unshaded.getPixelAt (15, 50)) << style;
    }
}

TEST (WaveDrawing, StyleSwitchShowsAtTheNextDraw)
{
    const std::vector<WaveBands::Column> columns (20, column (1.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 1.0f));
    const Style s (0);
    const auto bands = drawn (columns);
    wave::chosenStyle = 1;
    const auto bars = drawn (columns);
    EXPECT_TRUE (near (bars.getPixelAt (15, 47), juce::Colour (0, 0, 255).withMultipliedBrightness (0.84f), 1));
    EXPECT_FALSE (near (bands.getPixelAt (15, 47), bars.getPixelAt (15, 47), 8));
    EXPECT_NE (bands.getPixelAt (15, 20).getARGB(), background);   // the low band reaches 40 px
    EXPECT_EQ (bars.getPixelAt (15, 20).getARGB(), background);    // the bar only 8
}

TEST (WaveDrawing, NoColumnsDrawNothing)
{
    for (const int style : { 0, 1 })
    {
        const Style s (style);
        const auto image = drawn ({}, true, 500.0f);
        for (int x = 0; x < 60; ++x)
            EXPECT_EQ (image.getPixelAt (x, 50).getARGB(), background) << style << " " << x;
    }
}
} // namespace
