/*
 * Encodes one stereo test signal into a temporary folder once per suite, as a file for each row of
 * a fixture table, and runs the shared format registry over the results. The table row drives
 * everything: the extension picks the encoder and later the reader, and the flags pick how
 * strictly the decoded samples are compared. Encoding failures are stored as text and surface when
 * a test asks for that file. Tests that need damaged input write copies to a folder of their own,
 * because the fixtures are shared. The header tests at the end stand outside the fixture class and
 * build their input by hand.
 */
#include "analysis/audio/AudioFormats.h"

#include "support/EncodedAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using tc::test::TempFolder;

constexpr int kChannels = 2;
constexpr int kLength = 57331; // about 1.3 s at 44.1 kHz, deliberately not a multiple of any frame size

// These must match getFormatName() to the letter, since the tests compare them with the names of
// registered formats and of opened readers.
const char* const kWav = "WAV file";
const char* const kSystem = "FFmpeg supported file";

// One small file per format the registry reads. `exact` marks containers that record the
// length to the sample; `lossless` ones must give the samples back.
struct Fixture
{
    // The extension selects the recipe in make() and the format in the registry, and the whole
    // name is the key into `problems`, so names must be unique.
    const char* name;
    const char* format;
    int rate;
    // When false, the length may differ from kLength by up to 4096 samples. For the AAC files, 56
    // frames of 1024 samples give 57344, which is 13 more than was written.
    bool exact;
    bool lossless;
};

const Fixture kFixtures[] = {
    { "tone.wav", kWav, 44100, true, true },
    { "tone.bwf", kWav, 44100, true, true },
    { "tone.aiff", "AIFF file", 44100, true, true },
    { "tone.aif", "AIFF file", 44100, true, true },
    { "tone.flac", "FLAC file", 44100, true, true },
    { "tone.ogg", "Ogg-Vorbis file", 44100, true, false },
    { "tone.opus", "Opus file", 48000, true, false },
    // FFmpeg's AAC encoder pads the last frame and its MPEG-4 muxer records the padding
    // as audio, so these files are 56 whole frames long: the reader is exact to the file.
    { "aac.m4a", kSystem, 44100, false, false },
    { "alac.m4a", kSystem, 44100, true, true },
    { "tone.mp4", kSystem, 44100, false, false },
    { "tone.caf", kSystem, 44100, true, true },
    { "tone.wma", kSystem, 44100, false, false },
    { "tone.mp3", "MP3 file", 44100, false, false },
    // MPEG-2 layer III: frames of 576 samples, which JUCE's own seeking takes for 1152.
    { "low.mp3", "MP3 file", 22050, false, false },
};

// Returns an empty string on success and otherwise the reason for the failure. It asserts nothing
// itself: SetUpTestSuite stores the text and fixture() reports it in the test that needs the file.
std::string make (const juce::File& file, int rate)
{
    // EveryFormatOpensAFileOfItsOwn calls testSignal again with the same arguments to get its
    // reference, so these must stay in step with that test.
    const auto signal = tc::test::testSignal (kChannels, kLength, rate);
    const auto ext = file.getFileExtension();
    const auto name = file.getFileName();

    // The rvalue reference lets each branch below pass a temporary format, which lives until the
    // write has returned.
    auto juceWrite = [&] (juce::AudioFormat&& f, int bits) {
        return tc::test::writeWithJuce (f, file, signal, rate, bits) ? std::string() : "JUCE writer failed";
    };

    if (ext == ".wav" || ext == ".bwf")
        return juceWrite (juce::WavAudioFormat(), 24);
    if (ext == ".aiff" || ext == ".aif")
        return juceWrite (juce::AiffAudioFormat(), 24);
    if (ext == ".flac")
        return juceWrite (juce::FlacAudioFormat(), 24);
    if (ext == ".ogg")
        return juceWrite (juce::OggVorbisAudioFormat(), 16);
    if (ext == ".opus")
        return tc::test::encodeWithFfmpeg (file, "ogg", "libopus", signal, rate);
    // Both .m4a fixtures share an extension and a muxer, so the codec has to be chosen by the full
    // file name.
    if (name == "aac.m4a")
        return tc::test::encodeWithFfmpeg (file, "ipod", "aac", signal, rate);
    if (name == "alac.m4a")
        return tc::test::encodeWithFfmpeg (file, "ipod", "alac", signal, rate);
    if (ext == ".mp4")
        return tc::test::encodeWithFfmpeg (file, "mp4", "aac", signal, rate);
    if (ext == ".caf")
        return tc::test::encodeWithFfmpeg (file, "caf", "alac", signal, rate);
    if (ext == ".wma")
        return tc::test::encodeWithFfmpeg (file, "asf", "wmav2", signal, rate);
    if (ext == ".mp3")
        return tc::test::encodeWithFfmpeg (file, "mp3", "libmp3lame", signal, rate);

    // A fixture added to the table without a branch above ends here, and its tests then fail with
    // this text.
    return "no recipe";
}

// Level of the first n samples of one channel, summed in double so that tens of thousands of small
// squares don't lose precision. With n of 0 the divisor becomes 1 and the result is 0 instead of
// NaN.
double rms (const juce::AudioBuffer<float>& b, int channel, int n)
{
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);

    return std::sqrt (sum / std::max (n, 1));
}

// Allocates by the length the reader reports, cast to int, so it is meant for short files. The
// check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
// value.
juce::AudioBuffer<float> readAll (juce::AudioFormatReader& r)
{
    juce::AudioBuffer<float> b ((int) r.numChannels, (int) r.lengthInSamples);
    EXPECT_TRUE (r.read (&b, 0, (int) r.lengthInSamples, 0, true, true));
    return b;
}

class AudioFormats : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the encoders don't run again for each test.
    // A failed encoding doesn't stop the loop, and the other files are still made.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tc::test::TempFolder>();

        for (const auto& f : kFixtures)
            problems[f.name] = make (folder->file (f.name), f.rate);
    }

    static void TearDownTestSuite() { folder.reset(); }

    // Gives the path even when the encoding failed, after recording a failure with the encoder's
    // message. The map's operator[] may insert, so this isn't for use on several threads at once;
    // the threaded test goes to the folder directly.
    static juce::File fixture (const Fixture& f)
    {
        EXPECT_EQ (problems[f.name], "") << f.name;
        return folder->file (f.name);
    }

    static inline std::unique_ptr<tc::test::TempFolder> folder;
    // File name to the result of make(); an empty string means the file was written.
    static inline std::map<std::string, std::string> problems;
};

TEST_F (AudioFormats, RegistersTheSevenFormatsInOrderWithWavAsDefault)
{
    auto& registry = tc::formats();
    const char* const names[] = { kWav, "AIFF file", "FLAC file", "Ogg-Vorbis file", "Opus file", kSystem, "MP3 file" };

    // Stops here on a wrong count, because the lookups below go by fixed index.
    ASSERT_EQ (registry.getNumKnownFormats(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (registry.getKnownFormat (i)->getFormatName(), names[i]) << i;

    EXPECT_EQ (registry.getDefaultFormat()->getFormatName(), kWav);
    // The cast also accepts a class derived from JUCE's, which a comparison of exact types would
    // not.
    EXPECT_NE (dynamic_cast<juce::WavAudioFormat*> (registry.getKnownFormat (0)), nullptr);
    EXPECT_NE (dynamic_cast<juce::MP3AudioFormat*> (registry.getKnownFormat (6)), nullptr);
    EXPECT_EQ (registry.getKnownFormat (0)->getFileExtensions().joinIntoString (" "), ".wav .bwf");
    EXPECT_EQ (registry.getKnownFormat (4)->getFileExtensions().joinIntoString (" "), ".opus");
    // Each call must hand out the same registry object, not a fresh one.
    EXPECT_EQ (&registry, &tc::formats());
}

TEST_F (AudioFormats, ClaimsExtensionsIgnoringCaseAndNeverWithoutOne)
{
    auto& registry = tc::formats();
    const std::pair<const char*, const char*> cases[] = {
        { ".wav", kWav }, { ".BWF", kWav }, { ".Flac", "FLAC file" }, { ".opus", "Opus file" },
        { ".m4a", kSystem }, { ".aac", kSystem }, { ".mp4", kSystem }, { ".caf", kSystem },
        { ".wma", kSystem }, { ".mp3", "MP3 file" },
    };

    for (const auto& [ext, name] : cases)
    {
        auto* f = registry.findFormatForFileExtension (ext);
        ASSERT_NE (f, nullptr) << ext;
        EXPECT_EQ (f->getFormatName(), name) << ext;
    }

    // The list mixes names without a real extension, plain non-audio files, and video and playlist
    // types that FFmpeg itself could open but the registry must not claim.
    for (const char* notAudio : { "", ".", ".txt", ".jpg", ".mov", ".mkv", ".srt", ".m3u8" })
        EXPECT_EQ (registry.findFormatForFileExtension (notAudio), nullptr) << notAudio;
}

TEST_F (AudioFormats, EveryFormatOpensAFileOfItsOwn)
{
    for (const auto& f : kFixtures)
    {
        SCOPED_TRACE (f.name);
        std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (fixture (f)));
        ASSERT_NE (r, nullptr);
        // The reader carries the name of the format that made it, so this shows which one took the
        // file and not merely that some format did.
        EXPECT_EQ (r->getFormatName(), f.format);
        EXPECT_EQ (r->sampleRate, f.rate);
        EXPECT_EQ ((int) r->numChannels, kChannels);

        if (f.exact)
            EXPECT_EQ (r->lengthInSamples, kLength);
        else
            EXPECT_NEAR ((double) r->lengthInSamples, kLength, 4096.0);

        const auto got = readAll (*r);
        const auto want = tc::test::testSignal (kChannels, kLength, f.rate);
        // Padding can make the decoded file longer or shorter than the signal, so only the overlap
        // is compared.
        const int n = std::min (kLength, got.getNumSamples());

        for (int ch = 0; ch < kChannels; ++ch)
        {
            if (f.lossless)
            {
                float worst = 0.0f;

                for (int i = 0; i < n; ++i)
                    worst = std::max (worst, std::abs (got.getSample (ch, i) - want.getSample (ch, i)));

                // The limit is about three steps of 16-bit audio (1/32768 is roughly 0.00003),
                // which leaves room for rounding to integer samples and back.
                EXPECT_LT (worst, 1.0e-4f) << "channel " << ch;
            }
            else
            {
                // Lossy codecs shift and smear, but the level must survive: this catches
                // silence, wrong scaling and swapped sample formats.
                EXPECT_NEAR (rms (got, ch, n) / rms (want, ch, n), 1.0, 0.15) << "channel " << ch;
            }
        }
    }
}

// Callers jump about (the export primes each stretcher a little way back): a read anywhere
// gives what reading from the start gives there.
TEST_F (AudioFormats, ReadsAnywhereMatchReadingFromTheStart)
{
    for (const auto& f : kFixtures)
    {
        SCOPED_TRACE (f.name);
        std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (fixture (f)));
        ASSERT_NE (r, nullptr);
        const auto whole = readAll (*r);
        const auto length = (int) r->lengthInSamples;
        // One reader serves all the offsets, so state left by one read can spoil the next. For
        // 57331 samples they are 28665, 4000, 54331, 0, 19110 and 17: the position jumps back and
        // forth, and the last starts just inside the file. Starting 3000 before the end still
        // leaves room for the 2048 samples read.
        for (const int at : { length / 2, 4000, length - 3000, 0, length / 3, 17 })
        {
            juce::AudioBuffer<float> b ((int) r->numChannels, 2048);
            ASSERT_TRUE (r->read (&b, 0, 2048, at, true, true)) << at;
            float worst = 0.0f;
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < 2048 && at + i < length; ++i)
                    worst = std::max (worst, std::abs (b.getSample (ch, i) - whole.getSample (ch, at + i)));
            // Opus decoders don't come back bit for bit after a seek, only close.
            EXPECT_LT (worst, juce::String (f.format) == "Opus file" ? 0.1f : 1e-6f) << "at " << at;
        }
    }
}

TEST_F (AudioFormats, GarbageUnderEveryRegisteredExtensionGivesNoReader)
{
    tc::test::TempFolder scratch;
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock noise (8192);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // The playlist points to a WAV that exists and can be read. A format that followed the entry
    // would therefore return a working reader, and the null expected below shows that none does.
    const juce::String text = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                              + fixture (kFixtures[0]).getFullPathName() + "\n#EXT-X-ENDLIST\n";

    for (auto* format : tc::formats())
        for (const auto& ext : format->getFileExtensions())
        {
            SCOPED_TRACE (ext.toStdString());
            const auto a = scratch.file ("noise" + ext);
            const auto b = scratch.file ("playlist" + ext);
            // Both writes must succeed, or a missing file would also give no reader and the test
            // would pass without testing anything.
            ASSERT_TRUE (a.replaceWithData (noise.getData(), noise.getSize()));
            ASSERT_TRUE (b.replaceWithText (text));
    // The temporary unique_ptr frees the reader if one is returned after all.
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (tc::formats().createReaderFor (a)), nullptr);
            EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (tc::formats().createReaderFor (b)), nullptr);
        }
}

TEST_F (AudioFormats, EmptyAndTruncatedFilesAreRefusedCleanly)
{
    tc::test::TempFolder scratch;

    for (const auto& f : kFixtures)
    {
        SCOPED_TRACE (f.name);
        juce::MemoryBlock whole;
        ASSERT_TRUE (fixture (f).loadFileAsData (whole));
        const auto ext = fixture (f).getFileExtension();

        // Cut inside the header: no format may take it.
        for (size_t keep : { (size_t) 0, (size_t) 1, (size_t) 12 })
        {
            // Fixtures with the same extension reuse this name; replaceWithData overwrites what
            // the previous one left.
            const auto cut = scratch.file ("cut" + juce::String ((int) keep) + ext);
            ASSERT_TRUE (cut.replaceWithData (whole.getData(), keep));
            EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (tc::formats().createReaderFor (cut)), nullptr) << keep;
        }

        // Cut after the header or inside the audio: a reader, if any, claims no more
        // than the cut file holds and reads all of it without harm.
        for (size_t keep : { (size_t) 60, whole.getSize() / 2 })
        {
            const auto cut = scratch.file ("part" + juce::String ((int) keep) + ext);
            ASSERT_TRUE (cut.replaceWithData (whole.getData(), keep));

            // Either outcome is accepted here, since some formats can use a partial file and
            // others can't. What counts is how a reader behaves once it exists.
            if (std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (cut)); r != nullptr)
            {
                EXPECT_LE (r->lengthInSamples, kLength + 4096) << keep;
                juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
                // The result is ignored because a read that meets the cut may report failure; the
                // test is that the call returns.
                r->read (&b, 0, b.getNumSamples(), 0, true, true);
            }
        }
    }
}

// A header is the file's word, not a fact: sizes callers allocate by are checked.
TEST (AudioFormatHeaders, LengthsAndCountsAreCheckedBeforeAnyoneAllocatesByThem)
{
    using tc::detail::trustedLength;
    // Passed as the byte count when the size of the stream isn't known; the stated length is then
    // kept, as the last case shows.
    constexpr juce::int64 unknown = -1;

    struct Case
    {
        const char* what;
        juce::int64 channels;
        double rate;
        int bits;
        juce::int64 length, bytes;
        bool compressed;
        // No value means the header is refused, while 0 means an accepted file without audio.
        std::optional<juce::int64> want;
    };

    // Uncompressed lengths are capped at the bytes divided by the frame size: 4044 / 4 = 1011 for
    // 16-bit stereo, 600 / 6 = 100 for 24-bit, and 3 bytes hold no frame at all. The 65535-channel
    // case has room for its 10 frames (4194304 / 131070 = 32), so it is the channel count that
    // refuses it. Compressed data is judged by plausibility: about 26 samples per byte pass, some
    // 68 million don't.
    const Case cases[] = {
        { "plain stereo WAV", 2, 44100.0, 16, 1000, 4044, false, 1000 },
        { "data cut short keeps what is there", 2, 44100.0, 16, 1000000, 4044, false, 1011 },
        { "24-bit frames", 2, 48000.0, 24, 1000000, 600, false, 100 },
        { "header only", 2, 44100.0, 16, 1000, 3, false, std::nullopt },
        { "no channels", 0, 44100.0, 16, 1000, 4044, false, std::nullopt },
        { "65535 channels", 65535, 44100.0, 16, 10, 1 << 22, false, std::nullopt },
        { "no rate", 2, 0.0, 16, 1000, 4044, false, std::nullopt },
        { "NaN rate", 2, std::nan (""), 16, 1000, 4044, false, std::nullopt },
        { "absurd rate", 2, 1.0e9, 16, 1000, 4044, false, std::nullopt },
        { "empty", 2, 44100.0, 16, 0, 4044, false, 0 },
        { "negative length", 2, 44100.0, 16, -5, 4044, false, std::nullopt },
        { "compressed, plausible", 2, 44100.0, 16, 3 * 44100 * 60, 300000, true, 3 * 44100 * 60 },
        { "compressed, 2^36 samples from 1 kB", 2, 44100.0, 16, juce::int64 (1) << 36, 1000, true, std::nullopt },
        { "size unknown", 2, 44100.0, 16, 5000, unknown, false, 5000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (trustedLength (c.channels, c.rate, c.bits, c.length, c.bytes, c.compressed), c.want) << c.what;
}

TEST (AudioFormatHeaders, LyingWavAndAiffHeadersGiveNoHugeReader)
{
    tc::test::TempFolder scratch;

    // A WAV header whose fmt chunk says 65535 channels and whose data chunk claims 4 GB.
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    // The outer size is true (36 bytes of chunks and headers plus 64 of data), so the lies are
    // confined to the channel count and the data size.
    wav.writeInt (36 + 64);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1);
    wav.writeShort ((short) 0xffff);
    wav.writeInt (44100);
    wav.writeInt (44100 * 2);
    wav.writeShort (2);
    wav.writeShort (16);
    wav.write ("data", 4);
    wav.writeInt ((int) 0xfffffff0);
    wav.writeRepeatedByte (0, 64);

    // An AIFF whose COMM chunk claims 2^31 frames of stereo with 64 bytes of sound data.
    juce::MemoryOutputStream aiff;
    aiff.write ("FORM", 4);
    // Also a true size: 4 for the form type, 26 for COMM, 16 for the SSND header with its two zero
    // fields, and 64 of sound.
    aiff.writeIntBigEndian (4 + 26 + 16 + 64);
    aiff.write ("AIFFCOMM", 8);
    aiff.writeIntBigEndian (18);
    aiff.writeShortBigEndian (2);
    aiff.writeIntBigEndian (0x7fffffff);
    aiff.writeShortBigEndian (16);
    // AIFF stores the sample rate as a 10-byte extended float, so it is written as raw bytes.
    const unsigned char rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    aiff.write (rate44100, 10);
    aiff.write ("SSND", 4);
    aiff.writeIntBigEndian (0x7ffffff0);
    aiff.writeIntBigEndian (0);
    aiff.writeIntBigEndian (0);
    aiff.writeRepeatedByte (0, 64);

    const auto a = scratch.file ("channels.wav");
    const auto b = scratch.file ("frames.aiff");
    ASSERT_TRUE (a.replaceWithData (wav.getData(), wav.getDataSize()));
    ASSERT_TRUE (b.replaceWithData (aiff.getData(), aiff.getDataSize()));

    // An impossible channel count is refused outright, whereas the excessive frame count below is
    // cut down to what the file can hold.
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (tc::formats().createReaderFor (a)), nullptr);

    std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (b));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->numChannels, 2u);
    // The file has 118 bytes and a frame takes 4, so at most 29 frames may be reported in place of
    // the 2^31 - 1 claimed.
    EXPECT_LE (r->lengthInSamples, (juce::int64) aiff.getDataSize() / 4);
}

TEST_F (AudioFormats, AFailedSystemQueryClaimsNothingAndLeavesTheOthersWorking)
{
    // A registry of its own, so the shared one keeps its full set of extensions for the other
    // tests.
    juce::AudioFormatManager registry;
    // The callback stands in for the system query, and its empty optional means the query failed.
    // The format is still registered in sixth place, but with no extensions, so the order of the
    // others doesn't shift.
    tc::detail::registerFormats (registry, [] { return std::optional<juce::StringArray>(); });

    ASSERT_EQ (registry.getNumKnownFormats(), 7);
    EXPECT_EQ (registry.getKnownFormat (5)->getFormatName(), kSystem);
    EXPECT_TRUE (registry.getKnownFormat (5)->getFileExtensions().isEmpty());

    for (const auto& f : kFixtures)
    {
        SCOPED_TRACE (f.name);
        std::unique_ptr<juce::AudioFormatReader> r (registry.createReaderFor (fixture (f)));
        // The juce::String makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ (r != nullptr, juce::String (f.format) != kSystem);
        EXPECT_EQ (registry.findFormatForFileExtension (fixture (f).getFileExtension()) != nullptr,
                   juce::String (f.format) != kSystem);
    }
}

TEST_F (AudioFormats, ReadersMadeOnManyThreadsAtOnceReadTheSame)
{
    // Filled on this thread before any other starts, in the order of kFixtures, because the
    // threads look up their reference by the same index.
    std::vector<juce::AudioBuffer<float>> expected;

    for (const auto& f : kFixtures)
    {
        std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (fixture (f)));
        ASSERT_NE (r, nullptr) << f.name;
        expected.push_back (readAll (*r));
    }

    constexpr int kThreads = 8;
    // Threads count failures here instead of asserting, since a fatal assertion would leave just
    // the lambda and not the test.
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;

    // t is captured by value because the loop changes it while threads run. The rest is captured
    // by reference, which holds because the threads are joined before those locals go away.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&, t] {
            for (size_t k = 0; k < std::size (kFixtures); ++k)
            {
                // Each thread starts at a different fixture and wraps round, so different formats
                // are opened side by side and each thread still covers the whole table. With 14
                // fixtures, thread 7 starts at index 7 and reaches index 0 at k = 7.
                const auto& f = kFixtures[(k + (size_t) t) % std::size (kFixtures)];
                std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (folder->file (f.name)));

                if (r == nullptr)
                {
                    ++mismatches;
                    continue;
                }

                juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
                r->read (&b, 0, b.getNumSamples(), 0, true, true);
                const auto& want = expected[(k + (size_t) t) % std::size (kFixtures)];

                // The samples must match bit for bit, lossy formats included, since both reads
                // start at 0. The lengths are compared first, so memcmp doesn't run past the
                // shorter buffer.
                for (int ch = 0; ch < b.getNumChannels(); ++ch)
                    if (b.getNumSamples() != want.getNumSamples()
                        || std::memcmp (b.getReadPointer (ch), want.getReadPointer (ch), sizeof (float) * (size_t) b.getNumSamples()) != 0)
                        ++mismatches;
            }
        });

    // Joining comes before the count is read, and a std::thread destroyed while still joinable
    // would end the program.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (mismatches.load(), 0);
}

} // namespace
