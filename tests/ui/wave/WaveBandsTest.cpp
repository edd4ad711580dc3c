#include "ui/wave/WaveBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using tc::WaveBands;

std::vector<float> tone (double hz, double rate, double seconds, float peak = 0.5f)
{
    std::vector<float> s ((size_t) (rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = peak * (float) std::sin (2.0 * M_PI * hz * (double) i / rate);
    return s;
}

// Hand-made bands of n columns at 400 per second, every vector zero, maxima 1.
WaveBands handMade (size_t n)
{
    WaveBands b;
    for (auto* v : { &b.lowPeaks, &b.midPeaks, &b.highPeaks, &b.fullPeaks, &b.lowEnergy, &b.midEnergy, &b.highEnergy })
        v->assign (n, 0.0f);
    return b;
}

bool same (const WaveBands::Column& a, const WaveBands::Column& b)
{
    return a.low == b.low && a.mid == b.mid && a.high == b.high && a.full == b.full && a.r == b.r && a.g == b.g
           && a.b == b.b;
}

bool zero (const WaveBands::Column& c)
{
    return same (c, WaveBands::Column {});
}

TEST (WaveBands, ColumnsFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        size_t samples;
        size_t columns;
        double columnRate;
    };
    const Case cases[] = {
        { 44100.0, 44100, 401, 44100.0 / 110.0 },   // 110 samples a column
        { 48000.0, 48000, 401, 400.0 },             // 120
        { 22050.0, 22050, 401, 22050.0 / 55.0 },    // 55
        { 44100.0, 220, 3, 44100.0 / 110.0 },       // a multiple of c: the last column is empty
        { 44100.0, 221, 3, 44100.0 / 110.0 },       // one sample in the partial column
        { 44100.0, 0, 1, 44100.0 / 110.0 },         // nothing: one column of zeros
        { 0.0, 1000, 1001, 400.0 },                 // no rate: one sample a column, nothing filtered
        { 500.0, 500, 501, 500.0 },                 // lround (1.25) is below 2: one sample a column
    };
    for (const auto& c : cases)
    {
        WaveBands b;
        EXPECT_TRUE (b.build (std::vector<float> (c.samples, c.rate > 0.0 ? 0.25f : 0.0f), c.rate));
        EXPECT_NEAR (b.columnRate, c.columnRate, 1e-9) << c.rate;
        for (const auto* v : { &b.lowPeaks, &b.midPeaks, &b.highPeaks, &b.fullPeaks, &b.lowEnergy, &b.midEnergy, &b.highEnergy })
            EXPECT_EQ (v->size(), c.columns) << c.rate << " " << c.samples;
        if (c.samples == 0 || c.rate <= 0.0)
        {
            EXPECT_EQ (b.bandMax, 1.0f);
            EXPECT_EQ (b.fullMax, 1.0f);
            EXPECT_EQ (b.fullPeaks[0], 0.0f);
        }
    }
}

TEST (WaveBands, BuildReplacesWhatWasThere)
{
    WaveBands b = handMade (5000);
    b.lowPeaks.assign (5000, 0.7f);
    ASSERT_TRUE (b.build (std::vector<float> (480, 0.0f), 48000.0));
    EXPECT_EQ (b.lowPeaks, std::vector<float> (5, 0.0f));
}

TEST (WaveBands, SilenceHasNoHeightAndNoColour)
{
    WaveBands b;
    ASSERT_TRUE (b.build (std::vector<float> (44100, 0.0f), 44100.0));
    EXPECT_FLOAT_EQ (b.bandMax, 1e-6f);
    EXPECT_FLOAT_EQ (b.fullMax, 1e-6f);
    EXPECT_TRUE (zero (b.between (0.2, 0.3)));
    EXPECT_TRUE (zero (b.between (0.5, 0.5)));
}

TEST (WaveBands, ToneColoursItsBand)
{
    struct Case
    {
        double hz;
        float WaveBands::Column::*strongest;
        float WaveBands::Column::*tallest;
    };
    const Case cases[] = { { 100.0, &WaveBands::Column::r, &WaveBands::Column::low },
                           { 900.0, &WaveBands::Column::g, &WaveBands::Column::mid },
                           { 5000.0, &WaveBands::Column::b, &WaveBands::Column::high } };
    for (const auto& c : cases)
    {
        WaveBands b;
        ASSERT_TRUE (b.build (tone (c.hz, 44100.0, 1.0), 44100.0));
        const auto col = b.between (0.5, 0.6);
        EXPECT_EQ (col.*c.strongest, 1.0f) << c.hz;
        for (const auto w : { &WaveBands::Column::r, &WaveBands::Column::g, &WaveBands::Column::b })
        {
            if (w != c.strongest)
            {
                EXPECT_LT (col.*w, 1.0f) << c.hz;
            }
        }
        for (const auto h : { &WaveBands::Column::low, &WaveBands::Column::mid, &WaveBands::Column::high })
        {
            if (h != c.tallest)
            {
                EXPECT_LT (col.*h, col.*c.tallest) << c.hz;
            }
        }
        EXPECT_NEAR (col.full, 1.0f, 1e-3f) << c.hz;   // the tone's level is the loudest there is
    }
}

TEST (WaveBands, FullIsLinearAndTheBandsFollowTheSquareRoot)
{
    auto b = handMade (40);
    b.fullPeaks[10] = 0.25f;
    b.fullPeaks[20] = 1.0f;
    b.lowPeaks[10] = 0.25f;
    b.lowPeaks[20] = 1.0f;
    b.midPeaks[10] = 0.0625f;
    b.highPeaks[10] = 2.0f;   // above the normaliser: capped at 1
    const auto c = b.between (10.25 / 400.0, 10.75 / 400.0);
    EXPECT_FLOAT_EQ (c.full, 0.25f);
    EXPECT_FLOAT_EQ (c.low, 0.5f);
    EXPECT_FLOAT_EQ (c.mid, 0.25f);
    EXPECT_FLOAT_EQ (c.high, 1.0f);
}

TEST (WaveBands, SpansAreCutToTheTrack)
{
    auto b = handMade (40);   // 0.1 s
    for (size_t i = 0; i < 40; ++i)
    {
        b.fullPeaks[i] = 0.02f * (float) (i + 1);
        b.lowEnergy[i] = 1.0f;
    }
    b.fullPeaks[39] = 1.0f;

    EXPECT_TRUE (same (b.between (0.03, 0.05), b.between (0.05, 0.03)));
    EXPECT_TRUE (zero (b.between (-0.2, -0.01)));
    EXPECT_TRUE (zero (b.between (0.101, 0.2)));   // starts at column 40: past the last
    EXPECT_FLOAT_EQ (b.between (0.095, 5.0).full, 1.0f);   // runs past the end: cut at column 39
    // A span starting before 0 starts at column 0; one ending at 0 still shows column 0.
    EXPECT_FLOAT_EQ (b.between (-1.0, 0.0).full, 0.02f);
    EXPECT_FLOAT_EQ (b.between (-1.0, 0.5 / 400.0).full, 0.02f);
    // [10.5, 11.5] / 400 covers columns 10 and 11 only.
    EXPECT_FLOAT_EQ (b.between (10.5 / 400.0, 11.5 / 400.0).full, 0.24f);
}

TEST (WaveBands, NarrowSpansTakeTheirColourFromNineColumns)
{
    struct Case
    {
        size_t column;      // the one column asked for
        size_t energyAt;    // the only column with mid energy
        bool coloured;      // whether that energy is within the nine colour columns
    };
    const Case cases[] = { { 20, 24, true }, { 20, 16, true }, { 20, 25, false }, { 20, 15, false },
                           { 0, 4, true }, { 0, 5, false }, { 39, 35, true }, { 39, 34, false } };
    for (const auto& c : cases)
    {
        auto b = handMade (40);
        b.lowEnergy.assign (40, 1e-4f);   // a faint low everywhere
        b.midEnergy[c.energyAt] = 1.0f;
        const auto col = b.between (((double) c.column + 0.25) / 400.0, ((double) c.column + 0.75) / 400.0);
        EXPECT_EQ (col.g == 1.0f, c.coloured) << c.column << " " << c.energyAt;
        EXPECT_EQ (col.r == 1.0f, ! c.coloured) << c.column << " " << c.energyAt;
    }

    // Nine columns or more keep their own span for the colour.
    auto b = handMade (40);
    b.lowEnergy.assign (40, 1e-4f);
    b.midEnergy[30] = 1.0f;
    EXPECT_EQ (b.between (10.5 / 400.0, 29.5 / 400.0).g, 0.0f);   // columns 10 to 29
    EXPECT_EQ (b.between (10.5 / 400.0, 30.5 / 400.0).g, 1.0f);   // 10 to 30
}

TEST (WaveBands, ColourWeightsFavourTheHighBand)
{
    // Equal energies: r = 1, g = 0.92^0.7, b = 2.1^0.7, so b leads and the others scale by it.
    auto b = handMade (9);
    b.lowEnergy.assign (9, 1.0f);
    b.midEnergy.assign (9, 1.0f);
    b.highEnergy.assign (9, 1.0f);
    const auto c = b.between (0.0, 8.5 / 400.0);
    const double top = std::pow (2.1 * 3.0, 0.7);
    EXPECT_FLOAT_EQ (c.b, 1.0f);
    EXPECT_FLOAT_EQ (c.r, (float) (std::pow (3.0, 0.7) / top));
    EXPECT_FLOAT_EQ (c.g, (float) (std::pow (0.92 * 3.0, 0.7) / top));
}

TEST (WaveBands, ColumnsCountFromTheTrackStartAcrossChunks)
{
    // One click just after the first chunk of 32768 samples lands in its own column.
    std::vector<float> s (100000, 0.0f);
    const size_t at = 32768 + 5;
    s[at] = 1.0f;
    WaveBands b;
    ASSERT_TRUE (b.build (s, 48000.0));
    const size_t column = at / 120;
    EXPECT_EQ (b.fullPeaks[column], 1.0f);
    EXPECT_EQ (b.fullMax, 1.0f);
    EXPECT_EQ (b.fullPeaks[column - 1], 0.0f);
    EXPECT_EQ (b.fullPeaks[column + 1], 0.0f);
    EXPECT_GT (b.highPeaks[column], 0.0f);
    EXPECT_EQ (b.highPeaks[column - 1], 0.0f);   // the filters are causal
}

TEST (WaveBands, FilterStateCarriesFromChunkToChunk)
{
    // A steady low tone keeps its height across the chunk boundary: a filter reset there
    // would dip, a lost column would spike.
    const auto s = tone (100.0, 48000.0, 2.0);
    WaveBands b;
    ASSERT_TRUE (b.build (s, 48000.0));
    const double boundary = 32768.0 / 48000.0;
    const auto before = b.between (boundary - 0.05, boundary - 0.01);
    const auto across = b.between (boundary - 0.01, boundary + 0.01);
    const auto after = b.between (boundary + 0.01, boundary + 0.05);
    EXPECT_NEAR (across.low, before.low, 0.01f);
    EXPECT_NEAR (after.low, before.low, 0.01f);
}

TEST (WaveBands, BuildStopsWhenAsked)
{
    const std::vector<float> s (200000, 0.1f);   // 7 chunks
    std::vector<double> fractions;
    WaveBands b;
    EXPECT_TRUE (b.build (s, 44100.0, [&] (double f) {
        fractions.push_back (f);
        return true;
    }));
    ASSERT_EQ (fractions.size(), 8u);   // once per chunk, then 1 at the end
    for (size_t i = 1; i < fractions.size(); ++i)
        EXPECT_GT (fractions[i], fractions[i - 1]);
    EXPECT_EQ (fractions.front(), 0.0);
    EXPECT_EQ (fractions.back(), 1.0);

    int calls = 0;
    WaveBands stopped;
    EXPECT_FALSE (stopped.build (s, 44100.0, [&] (double) { return ++calls < 3; }));
    EXPECT_EQ (calls, 3);
    EXPECT_TRUE (stopped.lowPeaks.empty());   // no half-built waveform is ever drawn
    EXPECT_TRUE (stopped.fullPeaks.empty());
    EXPECT_TRUE (zero (stopped.between (0.0, 1.0)));
}

TEST (WaveBands, NonFiniteSpanGivesNothing)
{
    auto b = handMade (40);
    b.fullPeaks.assign (40, 1.0f);
    EXPECT_TRUE (zero (b.between (0.0, std::nan (""))));
    EXPECT_TRUE (zero (b.between (-INFINITY, INFINITY)));
}
} // namespace
