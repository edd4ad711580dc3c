/*
 * Pins down which file names yield a tempo and which give 0. A number counts beside "bpm" or
 * beside a musical key, with a comma or a point as its decimal mark, and only from 60 to 200.
 */
#include "analysis/FileNameTempo.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
TEST (FileNameTempo, ReadsTheTempoPatterns)
{
    // The first usable match wins, so "140bpm remix 95bpm" gives 140. In "300bpm 8A - 124" the 300
    // is out of range and the key's 124 is taken instead. 2124 is refused whole, not read as 124.
    const std::pair<const char*, double> cases[] = {
        { "", 0 },
        { "Lead Vox 124bpm", 124 },
        { "Lead Vox 124 BPM", 124 },
        { "Lead Vox 124_Bpm", 124 },
        { "Hook 95,5 bpm", 95.5 },
        { "Hook 95.75bpm", 95.75 },
        { "BPM 88 take 2", 88 },
        { "bpm_95", 95 },
        { "Verse 8A - 124", 124 },
        { "Verse 8a - 124", 124 },
        { "11b-96", 96 },
        { "Verse Am - 120", 120 },
        { "(F#m-98", 98 },
        { "Verse AM - 120", 0 },
        { "124 - 8A verse", 124 },
        { "Verse_F#m_98_", 98 },
        { "Verse_Am_120_", 120 },
        { "Loop 240bpm", 0 },
        { "Loop 2124bpm", 0 },
        { "Mix.124bpm", 0 },
        { "Loop 59.99 bpm", 0 },
        { "Loop 200 bpm", 200 },
        { "Loop 60bpm", 60 },
        { "140bpm remix 95bpm", 140 },
        { "300bpm 8A - 124", 124 },
        { "Tierra 120 bpm \xc3\xb1", 120 },
    };
    for (const auto& [name, bpm] : cases)
        EXPECT_DOUBLE_EQ (tc::bpmFromName (name), bpm) << name;
}

TEST (FileNameTempo, DecimalCommaLocaleChangesNothing)
{
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied, because a later setlocale() may overwrite the text this pointer leads to.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_DOUBLE_EQ (tc::bpmFromName ("Hook 95.5bpm"), 95.5);
    EXPECT_DOUBLE_EQ (tc::bpmFromName ("Hook 95,5bpm"), 95.5);
    std::setlocale (LC_NUMERIC, saved.c_str());
}
} // namespace
