#include "analysis/tracking/FirstWord.h"

#include "support/Voice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace syn = tc::synthetic;

namespace
{
constexpr double rate = 8000.0;
constexpr double period = 0.5; // 120 BPM
constexpr double noiseFloor = 0.0005;

/** A sung note, sharply attacked, from noteAt to the end of a 4 s recording. */
std::vector<float> noteAfterSilence (double noteAt)
{
    return syn::voice ({ { noteAt, 4.0 - noteAt, 0.6, 180.0, 0.0005 } }, rate, 4.0, noiseFloor);
}

} // namespace

TEST (FirstWord, ALoudNoteAfterSilenceStartsAWindowEarly)
{
    // The 50 ms window of a frame takes in the note 15 to 25 ms before it sounds.
    for (double noteAt : { 1.0, 1.234, 2.005 })
    {
        const auto result = tc::findFirstWord (noteAfterSilence (noteAt), period);
        ASSERT_FALSE (result.starts.empty()) << noteAt;
        EXPECT_EQ (result.starts.front(), result.firstWord) << noteAt;
        EXPECT_GE (noteAt - result.firstWord, 0.015 - 1e-9) << noteAt;
        EXPECT_LE (noteAt - result.firstWord, 0.025 + 1e-9) << noteAt;
    }
}

TEST (FirstWord, PassesOverAQuietBreathButNotASustainedOne)
{
    constexpr double word = 1.6;
    struct Case
    {
        const char* what;
        double breathLength, breathRms;
        double hum;      // level of a voiced hum before the word, 0 for none
        bool wordWins;
    };
    const Case cases[] = {
        // A short puff: its 50 ms windows pass the phrase threshold, but its quietest slices stay low.
        { "puff", 0.025, 0.045, 0.0, true },
        // A long breath holds its quietest slices at about -17 dB: sustained, so it is the start.
        { "held breath", 0.3, 0.06, 0.0, false },
        // A voiced hum below -24 dB for 0.2 s: too much voicing to pass over.
        { "hum", 0.025, 0.045, 0.025, false },
    };
    for (const auto& c : cases)
    {
        auto x8 = noteAfterSilence (word);
        syn::addBreath (x8, rate, 1.0, c.breathLength, c.breathRms);
        if (c.hum > 0.0)
        {
            const auto hum = syn::voice ({ { 1.2, 0.2, c.hum, 150.0, 0.005 } }, rate, 4.0);
            for (size_t i = 0; i < x8.size(); ++i)
                x8[i] += hum[i];
        }

        const auto result = tc::findFirstWord (x8, period);
        ASSERT_FALSE (result.starts.empty()) << c.what;
        const double breathStart = result.starts.front();
        EXPECT_NEAR (breathStart, 1.0, 0.03) << c.what;
        if (c.wordWins)
        {
            EXPECT_GE (word - result.firstWord, 0.015 - 1e-9) << c.what << " at " << result.firstWord;
            EXPECT_LE (word - result.firstWord, 0.025 + 1e-9) << c.what << " at " << result.firstWord;
        }
        else
        {
            EXPECT_EQ (result.firstWord, breathStart) << c.what;
        }
    }
}

TEST (FirstWord, PhraseStartsNeedABeatOfQuiet)
{
    // Syllables 0.3 s apart with 0.1 s gaps sit inside one phrase at a 0.5 s beat; after a
    // 1 s pause the voice starts a second phrase.
    const auto x8 = syn::voice (syn::syllablesAt ({ 0.5, 0.8, 1.1, 1.4, 2.6, 2.9 }), rate, 3.5, noiseFloor);
    const auto result = tc::findFirstWord (x8, period);
    ASSERT_EQ (result.starts.size(), 2u);
    EXPECT_NEAR (result.starts[0], 0.48, 0.011);
    EXPECT_NEAR (result.starts[1], 2.58, 0.011);

    // With a beat shorter than the gaps, every syllable starts a phrase.
    EXPECT_EQ (tc::findFirstWord (x8, 0.05).starts.size(), 6u);
}

TEST (FirstWord, TooLittleSignalHasNoStart)
{
    for (size_t n : { 0, 1, 80 })
    {
        const auto result = tc::findFirstWord (std::vector<float> (n, 0.5f), period);
        EXPECT_TRUE (result.starts.empty()) << n;
        EXPECT_EQ (result.firstWord, 0.0) << n;
    }
    // Silence has no phrase start however long; nor does a bad period break the search.
    EXPECT_TRUE (tc::findFirstWord (std::vector<float> (8000, 0.0f), period).starts.empty());
    EXPECT_FALSE (tc::findFirstWord (noteAfterSilence (1.0), std::nan ("")).starts.empty());
}

TEST (FirstWordFrames, WindowEnergyMatchesAFullRefilter)
{
    // Energies read from checkpoints equal those of one straight pass through the filter.
    const auto x8 = syn::voice (syn::syllablesAt ({ 0.3, 0.7 }), rate, 1.0, 0.01);
    tc::FirstWordFrames frames (x8, 30, 1.0);
    EXPECT_EQ (frames.start, 30 * 80 - 2200);

    tc::FirstWordFrames straight (x8, 30, 1.0);
    straight.filterTo ((int64_t) x8.size());
    for (auto [lo, hi] : { std::pair<int64_t, int64_t> { 400, 800 }, { 413, 1013 }, { 5000, 5001 }, { 7000, 8000 } })
    {
        const double lazy = frames.windowEnergy (lo, hi);
        EXPECT_NEAR (lazy, straight.sumTo (hi) - straight.sumTo (lo), 1e-9 * (1.0 + lazy)) << lo << ".." << hi;
    }
    EXPECT_EQ (frames.windowEnergy (900, 900), 0.0);

    // A clean tone is voiced; noise is not; silence is 0.
    EXPECT_GE (frames.voicing (35), 0.9);
    const auto hiss = syn::voice ({}, rate, 1.0, 0.2);
    tc::FirstWordFrames noisy (hiss, 30, 0.2);
    EXPECT_LT (noisy.voicing (50), 0.6);
    const std::vector<float> silence (8000, 0.0f);
    tc::FirstWordFrames quiet (silence, 30, 1.0);
    EXPECT_EQ (quiet.voicing (50), 0.0);
}
