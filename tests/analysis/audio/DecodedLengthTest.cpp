#include "analysis/audio/DecodedLength.h"

#include "analysis/audio/AudioFormats.h"
#include "support/EncodedAudio.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int kSeconds = 20;

// Cut, damaged and lying compressed files: each reader reports what its data decodes to,
// reads all of it, and says when the file ended before its header or broke off.
struct Damage
{
    const char* what;
    std::function<void (juce::MemoryBlock&)> apply;
};

void cutTo (juce::MemoryBlock& data, size_t bytes) { data.setSize (std::min (bytes, data.getSize())); }

// 64 KB of noise in the middle (less in a small file): a stretch no decoder makes sense
// of, with intact data after it.
void corruptMiddle (juce::MemoryBlock& data)
{
    juce::Random random (37);
    const auto from = data.getSize() * 2 / 5;
    const auto count = std::min<size_t> (65536, data.getSize() / 5);
    for (size_t i = from; i < from + count; ++i)
        data[i] = (char) random.nextInt (256);
}

// STREAMINFO's 36-bit total sample count, in bytes 18 to 22 after "fLaC" and the block header.
void claimFlacSamples (juce::MemoryBlock& data, juce::uint64 samples)
{
    auto* b = static_cast<juce::uint8*> (data.getData()) + 8 + 13;
    b[0] = (juce::uint8) ((b[0] & 0xf0) | ((samples >> 32) & 0x0f));
    b[1] = (juce::uint8) (samples >> 24);
    b[2] = (juce::uint8) (samples >> 16);
    b[3] = (juce::uint8) (samples >> 8);
    b[4] = (juce::uint8) samples;
}

// STREAMINFO's channel count less one, in bits 1 to 3 of byte 20.
void claimFlacChannels (juce::MemoryBlock& data, int channels)
{
    auto& b = static_cast<juce::uint8*> (data.getData())[8 + 12];
    b = (juce::uint8) ((b & 0xf1) | (((channels - 1) & 7) << 1));
}

struct Source
{
    const char* name;
    int rate;
    std::function<std::string (const juce::File&, const juce::AudioBuffer<float>&, int)> make;
};

std::string withJuce (juce::AudioFormat&& format, const juce::File& file, const juce::AudioBuffer<float>& signal,
                      int rate, int bits)
{
    return tc::test::writeWithJuce (format, file, signal, rate, bits) ? std::string() : "JUCE writer failed";
}

std::function<std::string (const juce::File&, const juce::AudioBuffer<float>&, int)>
ffmpeg (const char* muxer, const char* encoder, const char* options = nullptr)
{
    return [=] (const juce::File& f, const juce::AudioBuffer<float>& s, int rate) {
        return tc::test::encodeWithFfmpeg (f, muxer, encoder, s, rate, options);
    };
}

const Source kSources[] = {
    { "tone.flac", 44100, [] (const juce::File& f, const auto& s, int r) { return withJuce (juce::FlacAudioFormat(), f, s, r, 16); } },
    { "tone.ogg", 44100, [] (const juce::File& f, const auto& s, int r) { return withJuce (juce::OggVorbisAudioFormat(), f, s, r, 16); } },
    { "tone.mp3", 44100, ffmpeg ("mp3", "libmp3lame") },
    { "low.mp3", 22050, ffmpeg ("mp3", "libmp3lame") },
    { "tone.opus", 48000, ffmpeg ("ogg", "libopus") },
    { "tone.aac", 44100, ffmpeg ("adts", "aac") },
    { "tone.m4a", 44100, ffmpeg ("ipod", "aac", "movflags=+faststart") },
    { "tone.wma", 44100, ffmpeg ("asf", "wmav2") },
    { "tone.caf", 44100, ffmpeg ("caf", "alac") },
    { "pcm.caf", 44100, ffmpeg ("caf", "pcm_s16le") },
};

class DecodedLength : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tc::test::TempFolder>();
        for (const auto& s : kSources)
            problems[s.name] = s.make (folder->file (s.name), tc::test::testSignal (2, kSeconds * s.rate, s.rate), s.rate);
    }

    static void TearDownTestSuite() { folder.reset(); }

    /** The source's bytes, or an empty block (and a skip message) when it couldn't be made. */
    static juce::MemoryBlock bytesOf (const char* name)
    {
        juce::MemoryBlock data;
        if (problems[name].empty())
            folder->file (name).loadFileAsData (data);
        return data;
    }

    static std::unique_ptr<juce::AudioFormatReader> open (const juce::String& name, const juce::MemoryBlock& data)
    {
        const auto file = folder->file ("damaged-" + name);
        file.replaceWithData (data.getData(), data.getSize());
        return std::unique_ptr<juce::AudioFormatReader> (tc::formats().createReaderFor (file));
    }

    static inline std::unique_ptr<tc::test::TempFolder> folder;
    static inline std::map<std::string, std::string> problems;
};

bool endedEarly (const juce::AudioFormatReader& r) { return r.metadataValues[tc::detail::endedEarlyKey] == "1"; }

bool readsAll (juce::AudioFormatReader& r)
{
    juce::AudioBuffer<float> b ((int) r.numChannels, 65536);
    for (juce::int64 at = 0; at < r.lengthInSamples; at += 65536)
        if (! r.read (&b, 0, (int) std::min<juce::int64> (65536, r.lengthInSamples - at), at, true, true))
            return false;
    return true;
}
} // namespace

TEST_F (DecodedLength, IntactFilesReadWholeWithoutANote)
{
    for (const auto& s : kSources)
    {
        SCOPED_TRACE (s.name);
        const auto data = bytesOf (s.name);
        if (data.isEmpty())
            continue;
        const auto r = open (s.name, data);
        ASSERT_NE (r, nullptr);
        EXPECT_NEAR ((double) r->lengthInSamples / s.rate, kSeconds, 0.2);
        EXPECT_FALSE (endedEarly (*r));
        EXPECT_TRUE (readsAll (*r));
    }
}

TEST_F (DecodedLength, CutOrDamagedFilesReadWhatDecodesAndSaySo)
{
    const Damage cut { "cut in half", [] (juce::MemoryBlock& d) { cutTo (d, d.getSize() / 2); } };
    const Damage corrupt { "corrupted in the middle", corruptMiddle };

    enum class Expect
    {
        partWithNote, // what lies before the damage, and the note that the file ended early
        part,         // the same without a note: the file's last page tells its cut length
        nothing       // no reader: not even FFmpeg reads it
    };
    struct Case
    {
        const char* source;
        const Damage& damage;
        Expect expect;
    };
    const Case cases[] = {
        { "tone.flac", cut, Expect::partWithNote },
        { "tone.flac", corrupt, Expect::partWithNote },
        { "tone.ogg", cut, Expect::part },
        { "tone.ogg", corrupt, Expect::partWithNote },
        { "tone.mp3", cut, Expect::partWithNote },
        { "tone.mp3", corrupt, Expect::partWithNote },
        { "low.mp3", cut, Expect::partWithNote },
        { "tone.opus", cut, Expect::part },
        { "tone.opus", corrupt, Expect::partWithNote },
        { "tone.aac", cut, Expect::partWithNote },
        { "tone.aac", corrupt, Expect::partWithNote },
        { "tone.m4a", cut, Expect::partWithNote },
        { "tone.m4a", corrupt, Expect::partWithNote },
        { "tone.wma", cut, Expect::partWithNote },
        { "pcm.caf", cut, Expect::partWithNote },
        // ALAC in CAF keeps its packet table after the audio: cut, it can't be demuxed.
        { "tone.caf", cut, Expect::nothing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.source) + ", " + c.damage.what);
        auto data = bytesOf (c.source);
        if (data.isEmpty())
            continue;
        c.damage.apply (data);
        const auto r = open (c.source, data);
        if (c.expect == Expect::nothing)
        {
            EXPECT_EQ (r, nullptr);
            continue;
        }
        ASSERT_NE (r, nullptr) << "refused although its first part decodes";
        // What lies before the damage decodes; nothing after it is made up.
        const double seconds = (double) r->lengthInSamples / r->sampleRate;
        EXPECT_GT (seconds, 0.2 * kSeconds);
        EXPECT_LT (seconds, 0.75 * kSeconds);
        EXPECT_TRUE (readsAll (*r));
        if (c.expect == Expect::partWithNote)
        {
            EXPECT_TRUE (endedEarly (*r));
        }
    }
}

TEST_F (DecodedLength, FlacLengthsAreWhatTheFramesHold)
{
    auto whole = bytesOf ("tone.flac");
    ASSERT_FALSE (whole.isEmpty()) << problems["tone.flac"];
    const juce::int64 real = kSeconds * 44100;

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        std::optional<juce::int64> length; // nullopt: no reader at all
        bool note;
    };
    const Case cases[] = {
        { "the first 1000 bytes", [] (juce::MemoryBlock& d) { cutTo (d, 1000); }, std::nullopt, false },
        { "a header claiming 29 minutes", [] (juce::MemoryBlock& d) { claimFlacSamples (d, 29 * 60 * 44100); }, real, true },
        { "a header claiming 2^30 samples", [] (juce::MemoryBlock& d) { claimFlacSamples (d, juce::uint64 (1) << 30); }, real, true },
        { "a header claiming fewer samples", [] (juce::MemoryBlock& d) { claimFlacSamples (d, 1000); }, real, false },
        { "no length in the header", [] (juce::MemoryBlock& d) { claimFlacSamples (d, 0); }, real, false },
        { "an ID3v1 tag after the audio", [] (juce::MemoryBlock& d) { d.append ("TAG", 3); d.ensureSize (d.getSize() + 125, true); }, real, false },
        // JUCE's reader would take pointers for four channels from frames that have two.
        { "a header claiming four channels", [] (juce::MemoryBlock& d) { claimFlacChannels (d, 4); }, std::nullopt, false },
        { "a header claiming one channel", [] (juce::MemoryBlock& d) { claimFlacChannels (d, 1); }, std::nullopt, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto data = whole;
        c.damage (data);
        const auto r = open ("tone.flac", data);
        if (! c.length)
        {
            EXPECT_EQ (r, nullptr);
            continue;
        }
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->lengthInSamples, *c.length);
        EXPECT_EQ (endedEarly (*r), c.note);
        EXPECT_TRUE (readsAll (*r));
    }
}

// A FLAC of several megabytes whose header claims the most samples it can (2^36 - 1) passes
// the bytes-per-sample check, so only counting the frames keeps a reader of it from
// promising 16 GB.
TEST_F (DecodedLength, AHugeFlacClaimIsNeverBelieved)
{
    juce::Random random (5);
    juce::AudioBuffer<float> noise (2, 44100 * 30);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() * 1.8f - 0.9f);
    const auto file = folder->file ("noise.flac");
    ASSERT_TRUE (tc::test::writeWithJuce (*std::make_unique<juce::FlacAudioFormat>(), file, noise, 44100, 16));
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    ASSERT_GT ((juce::int64) data.getSize(), (juce::int64 (1) << 36) / 16384);
    claimFlacSamples (data, (juce::uint64 (1) << 36) - 1);

    const auto r = open ("noise.flac", data);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->lengthInSamples, 44100 * 30);
    EXPECT_TRUE (endedEarly (*r));
}
