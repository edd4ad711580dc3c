/*
 * These tests cover which file extensions tc::SystemAudioFormat claims, what its readers return
 * and how it meets bad input. The extensions come from a query that can be replaced and can fail,
 * in which case the format claims none. For reading, a known signal is encoded with FFmpeg and
 * decoded in one pass, and a second reader's scattered reads are compared with that pass. Refused
 * or damaged streams must end in a null reader or a failed read, not in a crash.
 */
#include "analysis/audio/SystemAudioFormat.h"

#include "support/EncodedAudio.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::TempFolder;

// Passes ownership of the stream to the format, which also deletes it on refusal because of the
// `true`. The result is null if the format refuses the file.
std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormat& format, const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

// Returns the largest absolute difference between n samples of `a` from aStart and the first n of
// `b`. The channel count comes from `a`, so `b` needs at least as many channels, and both buffers
// must hold the samples asked for; n = 0 gives 0.
float worstDifference (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b, int n)
{
    float worst = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, aStart + i) - b.getSample (ch, i)));

    return worst;
}

TEST (SystemAudioFormat, TheQueryListsAudioContainersOnly)
{
    // An empty optional means the query itself failed, which is different from a list without
    // entries. The entries carry no leading dot; getFileExtensions() returns them with one.
    const auto listed = tc::SystemAudioFormat::queryExtensions();
    ASSERT_TRUE (listed.has_value());

    for (const char* wanted : { "m4a", "mp4", "aac", "caf", "wma" })
        EXPECT_TRUE (listed->contains (wanted)) << wanted;

    // The other formats keep their own files; video, text and playlists are never audio.
    for (const char* never : { "wav", "bwf", "aif", "aiff", "flac", "ogg", "opus", "mp3", "mov", "mkv", "txt", "m3u8", "jpg" })
        EXPECT_FALSE (listed->contains (never)) << never;

    tc::SystemAudioFormat format;
    EXPECT_TRUE (format.getFileExtensions().contains (".m4a"));
    // The match ignores case and is made on the name alone.
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/song.M4A")));
}

TEST (SystemAudioFormat, AFailedQueryClaimsNothing)
{
    const tc::SystemAudioFormat failed ([] { return std::optional<juce::StringArray>(); });
    const tc::SystemAudioFormat missing (nullptr);
    // Entries are tidied: "m4a" gains a dot, ".caf" keeps its single one and the blank is dropped.
    const tc::SystemAudioFormat dotted ([] { return std::optional<juce::StringArray> (juce::StringArray { "m4a", ".caf", " " }); });

    EXPECT_TRUE (failed.getFileExtensions().isEmpty());
    EXPECT_TRUE (missing.getFileExtensions().isEmpty());
    EXPECT_EQ (dotted.getFileExtensions().joinIntoString (" "), ".m4a .caf");
}

// Lossless ALAC gives the samples back exactly wherever a read starts; AAC seeks by
// timestamp and must land on the same samples, give or take the codec's settling.
TEST (SystemAudioFormat, ReadsAreExactAndSeekable)
{
    tc::test::TempFolder scratch;
    constexpr int rate = 44100;
    // 529,977 samples fill neither whole 1024-sample AAC frames nor whole 4096-sample ALAC frames,
    // so the end of the file falls inside a packet.
    constexpr int length = 12 * rate + 777;
    const auto signal = tc::test::testSignal (1, length, rate);

    struct Case
    {
        const char* name;
        const char* muxer;
        const char* encoder;
        // The largest difference allowed between a scattered read and the full pass. Zero also
        // marks the codec as lossless and turns on the checks of exact length and of the samples
        // against the source signal.
        float tolerance;
    };

    const Case cases[] = {
        { "alac.m4a", "ipod", "alac", 0.0f },
        { "alac.caf", "caf", "alac", 0.0f },
        { "aac.m4a", "ipod", "aac", 2.0e-3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = scratch.file (c.name);
        ASSERT_EQ (tc::test::encodeWithFfmpeg (file, c.muxer, c.encoder, signal, rate), "");

        tc::SystemAudioFormat format;
        auto sequential = open (format, file);
        ASSERT_NE (sequential, nullptr);
        EXPECT_EQ (sequential->getFormatName(), "FFmpeg supported file");
        EXPECT_TRUE (sequential->usesFloatingPointData);

        if (c.tolerance == 0.0f)
        {
            EXPECT_EQ (sequential->lengthInSamples, length);
        }

        // Taken from the reader and not from `length`, because the AAC case makes no promise about
        // its exact length.
        const int n = (int) sequential->lengthInSamples;
        juce::AudioBuffer<float> whole (1, n);
        ASSERT_TRUE (sequential->read (&whole, 0, n, 0, true, false));

        if (c.tolerance == 0.0f)
        {
            EXPECT_LT (worstDifference (signal, 0, whole, length), 2.0f / 32768.0f); // 16-bit steps
        }

        // Far ahead, back to the start, just behind, a little ahead, past the end.
        auto r = open (format, file);
        ASSERT_NE (r, nullptr);

        // The start at 3 * rate + 5000 is only 2000 samples beyond the end of the previous
        // 3000-sample read, while the others are long jumps or steps back. The order matters, as
        // each read begins from the position the last one left.
        for (const int start : { 10 * rate, 0, 9 * rate + 17, 3 * rate, 3 * rate + 5000, 2 * rate - 1, n - 100 })
        {
            constexpr int chunk = 3000;
            juce::AudioBuffer<float> part (1, chunk);
            const bool ok = r->read (&part, 0, chunk, start, true, false);
            EXPECT_TRUE (ok) << start;
            // For the last start, n - 100, this is 100, and the remaining 2900 samples must be
            // silent.
            const int inside = std::min (chunk, n - start);
            EXPECT_LE (worstDifference (whole, start, part, inside), c.tolerance) << start;

            for (int i = inside; i < chunk; ++i)
                EXPECT_EQ (part.getSample (0, i), 0.0f);
        }
    }
}

TEST (SystemAudioFormat, RefusedStreamsStayWithTheCallerWhenAsked)
{
    const char garbage[] = "definitely not a movie atom";
    juce::MemoryInputStream in (garbage, sizeof (garbage), false);
    tc::SystemAudioFormat format;

    EXPECT_EQ (format.createReaderFor (&in, false), nullptr);
    // Still ours and usable: the format didn't delete it.
    EXPECT_TRUE (in.setPosition (0));
    EXPECT_EQ (in.readByte(), 'd');
}

TEST (SystemAudioFormat, CorruptAudioIsAnErrorNotACrash)
{
    tc::test::TempFolder scratch;
    const auto file = scratch.file ("alac.m4a");
    ASSERT_EQ (tc::test::encodeWithFfmpeg (file, "ipod", "alac", tc::test::testSignal (2, 44100, 44100), 44100), "");

    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    // The fixed seed bends the same bytes on every run, so a failing trial can be repeated.
    juce::Random random (3);
    tc::SystemAudioFormat format;

    for (int trial = 0; trial < 40; ++trial)
    {
        // Each trial starts from the intact file, so damage doesn't pile up from one trial to the
        // next.
        auto bent = data;

        for (int k = 0; k < 16; ++k)
            bent[(size_t) random.nextInt ((int) bent.getSize())] = (char) random.nextInt (256);

        std::unique_ptr<juce::AudioFormatReader> r (format.createReaderFor (new juce::MemoryInputStream (bent, true), true));

        if (r != nullptr)
        {
            EXPECT_LE ((int) r->numChannels, 64);
            // A damaged header can claim almost any length, so the buffer is capped at 1,048,576
            // samples per channel.
            juce::AudioBuffer<float> b ((int) r->numChannels, (int) std::min<juce::int64> (r->lengthInSamples, 1 << 20));
            // The result is ignored because a failed read is a fair outcome here; the call only
            // has to return.
            r->read (&b, 0, b.getNumSamples(), 0, true, true);
        }
    }
}

} // namespace
