/*
 * Checks the two halves of tc::audioexport::detail that the tests call: relocks, which turns a
 * beat grid and an output tempo into a list of short fades, and catchPeaks, which lowers gain
 * around listed frames and clips a block in place. The relock tests build synthetic grids and
 * compare fade positions in output frames, where beat b lies at b / k. The peak tests feed
 * constant blocks, so each output sample shows the gain directly. catchPeaks also carries a cursor
 * from call to call, so consecutive blocks must share it and go in order.
 */
#include "writers/Relocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tc::audioexport::detail;

// The literal frame counts in the tests go with this rate: 441 frames are 10 ms and 882 are 20 ms.
// Changing it means recomputing them.
constexpr double sr = 44100.0;

// Beats at `bpm`, except beats [from, to) which run at `otherBpm`; the 1 is index 0.
tc::Grid gridWithStretch (double bpm, int count, int from = -1, int to = -1, double otherBpm = 0)
{
    // Beat i is stored before the step to beat i + 1, so a stretch [16, 24) alters the intervals
    // after beats 16 to 23 and beat 24 already starts the next steady run. With the default bounds
    // the condition is false for each i, so otherBpm = 0 is not divided by.
    tc::Grid g;
    double t = 1.0;
    for (int i = 0; i < count; ++i)
    {
        g.beats.push_back (t);
        t += 60.0 / ((i >= from && i < to) ? otherBpm : bpm);
    }
    g.tempo = bpm;
    return g;
}

// Output frames from the first beat to the last: 64 beats at 120 give 63 * 22050 = 1389150. The
// grid needs at least one beat, since size() - 1 is unsigned and would wrap.
int64_t totalFor (const tc::Grid& g, double bpm)
{
    const double k = bpm / 60.0 / sr;
    return (int64_t) std::ceil ((double) (g.beats.size() - 1) / k);
}

constexpr int64_t preRoll = -(5292 + 2 * 1323 + 2000);
// 10285 frames, less than half of a 22050-frame beat at 120.
constexpr int64_t lead = 5292 + 3 * 1323 + 1024;

TEST (Relocks, NoneOnAConstantTempo)
{
    const auto g = gridWithStretch (120, 64);
    for (const double bpm : { 120.0, 100.0, 140.0 })
        EXPECT_TRUE (relocks (g, bpm, sr, 0, totalFor (g, bpm), preRoll, lead).empty()) << bpm;
}

TEST (Relocks, OneAfterAStretchOffTempo)
{
    // 16 beats at 120, 8 at 110, then 40 at 120 again: one relock, on the first beat of
    // the second run whose fade starts `lead` frames into it.
    const auto g = gridWithStretch (120, 64, 16, 24, 110);
    const double bpm = 120, k = bpm / 60 / sr;
    const auto total = totalFor (g, bpm);
    const auto list = relocks (g, bpm, sr, 0, total, preRoll, lead);
    ASSERT_EQ (list.size(), 1u);

    const auto pos = [&] (double b) { return b / k; };
    double r = 25; // the run starts at beat 24
    // Beat 25 lies at frame 551250; less 220.5, 441 and lead that is 540303.5, already past beat
    // 24 at 529200, so r stays 25.
    while (pos (r) - 220.5 - 441 - lead < pos (24))
        r += 1;
    EXPECT_EQ (list[0].fadeEnd, (int64_t) std::round (pos (r) - 220.5));
    EXPECT_EQ (list[0].fadeStart, list[0].fadeEnd - 441);
}

TEST (Relocks, ShortRunGetsNoneButTheNextRunDoes)
{
    // After the first stretch off tempo, a run of 8 beats at tempo: too short, since its
    // relock beat lies one beat in and 8 more must follow. The next run is long enough.
    const double bpm = 120, k = bpm / 60 / sr;
    tc::Grid g;
    double t = 1.0;
    for (int i = 0; i < 80; ++i)
    {
        g.beats.push_back (t);
        const bool off = (i >= 8 && i < 12) || (i >= 20 && i < 24);
        t += off ? 60.0 / 100 : 0.5;
    }
    g.tempo = 120;
    const auto list = relocks (g, bpm, sr, 0, totalFor (g, bpm), preRoll, lead);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_GT ((double) list[0].fadeEnd, 24 / k);
}

TEST (Relocks, NoneWhereTheFileEndsTooSoon)
{
    const auto g = gridWithStretch (120, 64, 16, 24, 110);
    const double bpm = 120;
    const auto full = relocks (g, bpm, sr, 0, totalFor (g, bpm), preRoll, lead);
    ASSERT_EQ (full.size(), 1u);
    // Cutting the output at the fade's own end leaves no steady beats after it, so the same relock
    // must vanish.
    EXPECT_TRUE (relocks (g, bpm, sr, 0, full[0].fadeEnd, preRoll, lead).empty());
}

TEST (Relocks, DegenerateInputs)
{
    const auto g = gridWithStretch (120, 64, 16, 24, 110);
    EXPECT_TRUE (relocks (g, 120, 0, 0, 100000, preRoll, lead).empty());
    EXPECT_TRUE (relocks (g, 0, sr, 0, 100000, preRoll, lead).empty());
    EXPECT_TRUE (relocks (tc::Grid {}, 120, sr, 0, 100000, preRoll, lead).empty());
}

juce::AudioBuffer<float> constant (int n, float v, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), v, n);
    return b;
}

TEST (CatchPeaks, DipShape)
{
    auto block = constant (4096, 0.5f);
    const std::vector<Over> overs { { 1000, 0.5f } };
    size_t cursor = 0;
    catchPeaks (block, 4096, 0, overs, cursor, sr);

    // The gain falls linearly over 66 frames and recovers over 882: frames 967 and 1441 are
    // halfway, hence 0.75.
    const struct { int frame; float gain; } cases[] = {
        { 1000, 0.5f }, { 967, 0.75f }, { 934, 1.0f }, { 933, 1.0f }, { 1882, 1.0f }, { 1441, 0.75f }, { 0, 1.0f },
    };
    for (const auto& c : cases)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (block.getSample (ch, c.frame), 0.5f * c.gain, 1e-6f) << c.frame;
}

TEST (CatchPeaks, OverlappingDipsTakeTheLower)
{
    auto block = constant (4096, 0.5f, 1);
    const std::vector<Over> overs { { 1000, 0.5f }, { 1010, 0.8f } };
    size_t cursor = 0;
    catchPeaks (block, 4096, 0, overs, cursor, sr);
    for (int t = 900; t < 2000; ++t)
    {
        // The second dip wins only late: from frame 1876 its longer-lasting release is the lower
        // of the two.
        const auto dip = [&] (const Over& o) {
            const double d = std::abs (t - o.position), w = t > o.position ? 882 : 66;
            return d > w ? 1.0 : 1 + (o.gain - 1) * (1 - d / w);
        };
        EXPECT_NEAR (block.getSample (0, t), 0.5 * std::min (dip (overs[0]), dip (overs[1])), 1e-6) << t;
    }
}

TEST (CatchPeaks, ReleaseReachesIntoTheNextBlock)
{
    const std::vector<Over> overs { { 4090, 0.5f } };
    size_t cursor = 0;
    auto first = constant (4096, 0.5f, 1);
    catchPeaks (first, 4096, 0, overs, cursor, sr);
    EXPECT_NEAR (first.getSample (0, 4090), 0.25f, 1e-6f);
    EXPECT_EQ (cursor, 0u);

    auto second = constant (4096, 0.5f, 1);
    catchPeaks (second, 4096, 4096, overs, cursor, sr);
    // Halfway through the release, at absolute frame 4531, which is frame 435 of this block.
    EXPECT_NEAR (second.getSample (0, 4090 + 441 - 4096), 0.5f * 0.75f, 1e-6f);
    EXPECT_EQ (cursor, 0u); // 4090 + 882 is not below 4096

    auto third = constant (4096, 0.5f, 1);
    catchPeaks (third, 4096, 8192, overs, cursor, sr);
    EXPECT_EQ (cursor, 1u);
    EXPECT_EQ (third.getSample (0, 0), 0.5f);
}

TEST (CatchPeaks, EveryBlockIsClipped)
{
    juce::AudioBuffer<float> block (2, 8);
    const float in[] = { 2.0f, -3.0f, 0.999f, -0.999f, 0.5f, 1.0f, -1.0f, 0.0f };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            block.setSample (c, i, in[i]);
    size_t cursor = 0;
    catchPeaks (block, 8, 0, {}, cursor, sr);
    const float out[] = { 0.999f, -0.999f, 0.999f, -0.999f, 0.5f, 0.999f, -0.999f, 0.0f };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (block.getSample (c, i), out[i]);
}
} // namespace
