/*
 * A tone encoded to Ogg Opus by FFmpeg is read back through tc::OpusAudioFormat to check its
 * properties, exact length and seeking. One reader decodes the whole file in a single pass, and a
 * second jumps about and is compared with that pass. Streams that aren't Opus must give a null
 * reader, with the caller's flag deciding who deletes the stream.
 */
#include "analysis/audio/OpusAudioFormat.h"

#include "support/EncodedAudio.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::TempFolder;

TEST (OpusAudioFormat, ReadsFloatAt48kWithExactLengthAndSeeks)
{
    tc::test::TempFolder scratch;
    constexpr int rate = 48000;
    // 192,333 samples are 200 Opus packets of 20 ms (960 samples each) plus 333, so the length
    // comes out right only if the padding of the last packet is trimmed.
    constexpr int length = 4 * rate + 333;
    const auto file = scratch.file ("tone.opus");
    ASSERT_EQ (tc::test::encodeWithFfmpeg (file, "ogg", "libopus", tc::test::testSignal (2, length, rate), rate), "");

    tc::OpusAudioFormat format;
    EXPECT_EQ (format.getFormatName(), "Opus file");
    EXPECT_EQ (format.getFileExtensions().joinIntoString (" "), ".opus");

    std::unique_ptr<juce::AudioFormatReader> r (format.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->sampleRate, 48000.0);
    EXPECT_TRUE (r->usesFloatingPointData);
    EXPECT_EQ (r->numChannels, 2u);
    EXPECT_EQ (r->lengthInSamples, length);

    juce::AudioBuffer<float> whole (2, length);
    ASSERT_TRUE (r->read (&whole, 0, length, 0, true, true));

    // op_pcm_seek lands on the sample, but the decoder's state after a seek differs
    // from a straight run, so the samples are not equal: the position must be, so the
    // straight run must match best with no shift.
    std::unique_ptr<juce::AudioFormatReader> s (format.createReaderFor (file.createInputStream().release(), true));

    for (const int start : { 3 * rate, 100, 2 * rate + 7, length - 2050 })
    {
        constexpr int chunk = 2000;
        juce::AudioBuffer<float> part (2, chunk);
        EXPECT_TRUE (s->read (&part, 0, chunk, start, true, true)) << start;

        for (int ch = 0; ch < 2; ++ch)
        {
            // Eight samples are skipped at each end, and the last start leaves 50 spare, so a
            // shift of up to 2 either way stays inside `whole`.
            auto rmsAt = [&] (int shift) {
                double sum = 0.0;

                for (int i = 8; i < chunk - 8; ++i)
                    sum += juce::square (part.getSample (ch, i) - whole.getSample (ch, start + shift + i));

                return std::sqrt (sum / chunk);
            };

            const auto aligned = rmsAt (0);
            EXPECT_LT (aligned, 0.05) << start;

            for (const int shift : { -2, -1, 1, 2 })
                EXPECT_LT (aligned, rmsAt (shift)) << start << " shift " << shift;
        }
    }

    // Only the first 50 of these samples exist; the read must still succeed and leave silence in
    // the other 50.
    juce::AudioBuffer<float> tail (2, 100);
    EXPECT_TRUE (s->read (&tail, 0, 100, length - 50, true, true));
    EXPECT_EQ (tail.getMagnitude (50, 50), 0.0f);
}

TEST (OpusAudioFormat, RefusesWhatIsNotOpusAndLeavesTheStreamWhenAsked)
{
    tc::test::TempFolder scratch;
    const auto vorbis = scratch.file ("tone.ogg");
    juce::OggVorbisAudioFormat ogg;
    ASSERT_TRUE (tc::test::writeWithJuce (ogg, vorbis, tc::test::testSignal (1, 20000, 44100), 44100, 16));

    tc::OpusAudioFormat format;
    EXPECT_EQ (format.createReaderFor (vorbis.createInputStream().release(), true), nullptr);

    const char garbage[] = "OggS but not really";
    // The stream lives on the stack and refers to `garbage` without copying it, so the format is
    // told not to delete it.
    juce::MemoryInputStream in (garbage, sizeof (garbage), false);
    EXPECT_EQ (format.createReaderFor (&in, false), nullptr);
    EXPECT_TRUE (in.setPosition (0));
    EXPECT_EQ (in.readByte(), 'O');
    EXPECT_EQ (format.createWriterFor (nullptr, 48000, 2, 16, {}, 0), nullptr);
}

} // namespace
