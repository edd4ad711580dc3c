/*
 * Writes noise to a FLAC file, splits one reader of it into two views and compares what they read
 * at the same time with a separate reading of the file. It then drops one view and reads through
 * the other, and checks that a null reader gives no views.
 */
#include "analysis/audio/SharedReader.h"

#include "analysis/audio/AudioFormats.h"
#include "support/AudioFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The player's read-ahead and a drop's snap read the one reader the analysis opened, from
// two threads: each must get the file's samples, wherever the other has moved it to.
TEST (SharedReader, ViewsReadTheSameFileFromTwoThreads)
{
    tc::test::TempFolder temp;
    const double rate = 44100.0;
    const int length = 5 * 44100;
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (9);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, random.nextFloat() - 0.5f);
    const auto file = temp.file ("shared.flac");
    ASSERT_TRUE (tc::test::writeAudio (file, audio, rate, 24));
    // Taken from the file and not from audio, so rounding in the stored samples isn't counted as a
    // mismatch.
    const auto expected = tc::test::readAudio (file);

    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    auto views = tc::shareReader (std::move (reader), 2);
    ASSERT_EQ (views.size(), 2u);
    for (const auto& v : views)
    {
        EXPECT_EQ (v->lengthInSamples, length);
        EXPECT_EQ (v->numChannels, 2u);
        EXPECT_EQ (v->sampleRate, rate);
    }

    // One counter per thread, so the threads never write to the same element.
    std::vector<int> mismatches (2, 0);
    const auto readAll = [&] (int which) {
        juce::AudioBuffer<float> block (2, 4096);
        // View 0 starts at multiples of 4096, view 1 at 1000 plus multiples of 8192. They never
        // ask for the same start, so a position left by the other thread would show up as wrong
        // samples.
        for (int round = 0; round < 3; ++round)
            for (int start = which * 1000; start + 4096 <= length; start += 4096 * (1 + which))
            {
                views[(size_t) which]->read (&block, 0, 4096, start, true, true);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 4096; ++i)
                        if (block.getSample (c, i) != expected.getSample (c, start + i))
                            ++mismatches[(size_t) which];
            }
    };
    std::thread other (readAll, 1);
    readAll (0);
    // The counters may only be compared once the other thread has finished.
    other.join();
    EXPECT_EQ (mismatches, std::vector<int> (2, 0));

    // The reader lives as long as the last view.
    views[0].reset();
    juce::AudioBuffer<float> block (2, 100);
    ASSERT_TRUE (views[1]->read (&block, 0, 100, 200, true, true));
    EXPECT_EQ (block.getSample (1, 0), expected.getSample (1, 200));
    EXPECT_TRUE (tc::shareReader (nullptr, 2).empty());
}
} // namespace
