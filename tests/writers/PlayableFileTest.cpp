#include "writers/PlayableFile.h"

#include "analysis/audio/AudioFormats.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <sys/stat.h>

namespace
{
using tc::test::TempFolder;

juce::AudioBuffer<float> tone (int channels, int frames, double freq)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, (float) (0.5 * std::sin (2 * juce::MathConstants<double>::pi * freq * (c + 1) * i / 44100.0)));
    return b;
}

tc::Analysis track (const juce::File& file, bool needsWav = true)
{
    tc::Analysis a;
    a.file = file;
    a.needsWav = needsWav;
    return a;
}

struct PlayableFile : ::testing::Test
{
    TempFolder temp;
    juce::File source (const juce::String& name, int channels = 2, int frames = 44100, double freq = 440)
    {
        auto f = temp.folder.getChildFile ("src").getChildFile (name);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (tc::test::writeAudio (f, tone (channels, frames, freq), 44100));
        return f;
    }
    juce::File copies() const { return temp.folder.getChildFile ("copies"); }
};

TEST_F (PlayableFile, FilesLiveReadsComeBackAsThemselves)
{
    for (const auto* ext : { ".wav", ".aif", ".aiff", ".flac" })
    {
        const auto f = source (juce::String ("Song") + ext);
        juce::String error;
        EXPECT_EQ (tc::playableFile (track (f, false), copies(), error), f) << ext;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_FALSE (copies().exists());
    }
}

TEST_F (PlayableFile, OggGets24BitCopyThatIsReused)
{
    const auto f = source ("Song.ogg");
    juce::String error;
    const auto copy = tc::playableFile (track (f), copies(), error);
    ASSERT_EQ (copy, copies().getChildFile ("Song.wav")) << error;

    std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (copy));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->bitsPerSample, 24u);
    EXPECT_EQ (r->numChannels, 2u);
    EXPECT_EQ (r->sampleRate, 44100.0);
    std::unique_ptr<juce::AudioFormatReader> s (tc::formats().createReaderFor (f));
    EXPECT_EQ (r->lengthInSamples, s->lengthInSamples);
    r.reset();

    // Reused: same file back, nothing written.
    const auto written = copy.getLastModificationTime();
    copy.setLastModificationTime (written - juce::RelativeTime::hours (1));
    EXPECT_EQ (tc::playableFile (track (f), copies(), error), copy);
    EXPECT_EQ (copy.getLastModificationTime(), written - juce::RelativeTime::hours (1));
    EXPECT_EQ (copies().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (PlayableFile, SameNameLengthAndRateIsNotEnoughToReuse)
{
    // Two different tracks called Song.ogg, equally long: each gets its own copy.
    const auto a = source ("Song.ogg", 2, 44100, 440);
    auto bFile = temp.folder.getChildFile ("other").getChildFile ("Song.ogg");
    bFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (tc::test::writeAudio (bFile, tone (2, 44100, 660), 44100));

    juce::String error;
    const auto ca = tc::playableFile (track (a), copies(), error);
    const auto cb = tc::playableFile (track (bFile), copies(), error);
    EXPECT_EQ (ca, copies().getChildFile ("Song.wav"));
    EXPECT_EQ (cb, copies().getChildFile ("Song (2).wav"));
    EXPECT_EQ (tc::playableFile (track (a), copies(), error), ca);
    EXPECT_EQ (tc::playableFile (track (bFile), copies(), error), cb);

    // A foreign file of the same name, length and rate is not taken for a copy either.
    auto foreign = temp.folder.getChildFile ("f");
    foreign.createDirectory();
    ASSERT_TRUE (tc::test::writeAudio (foreign.getChildFile ("Song.wav"), tone (2, 44100, 440), 44100, 24));
    EXPECT_EQ (tc::playableFile (track (a), foreign, error), foreign.getChildFile ("Song (2).wav"));
}

// The source is hashed once per run while it stays unchanged (path, size, modification
// time): a second send of a long file must not read it all again. A changed file is new.
TEST_F (PlayableFile, AnUnchangedSourceIsHashedOnce)
{
    // A WAV source (copied as if Live needed it) stays readable with a sample byte changed.
    const auto f = source ("Song.wav", 2, 44100, 440);
    juce::String error;
    const auto first = tc::playableFile (track (f), copies(), error);
    ASSERT_EQ (first.getFullPathName(), copies().getChildFile ("Song.wav").getFullPathName()) << error;

    // Other bytes of the same size, with the old time put back: the remembered tag is taken,
    // which only a second hash of the bytes would have caught.
    const auto when = f.getLastModificationTime();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (f.loadFileAsData (bytes));
    static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x55;
    ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (f.setLastModificationTime (when));
    EXPECT_EQ (tc::playableFile (track (f), copies(), error).getFullPathName(), first.getFullPathName()) << error;

    // A new time means a new file: hashed again, so it gets a copy of its own.
    ASSERT_TRUE (f.setLastModificationTime (when + juce::RelativeTime::seconds (5)));
    EXPECT_EQ (tc::playableFile (track (f), copies(), error).getFullPathName(),
               copies().getChildFile ("Song (2).wav").getFullPathName())
        << error;
}

TEST_F (PlayableFile, TakenNamesMoveToTheNextCandidate)
{
    const auto f = source ("Song.ogg");
    copies().createDirectory();
    ASSERT_TRUE (tc::test::writeAudio (copies().getChildFile ("Song.wav"), tone (1, 1000, 440), 44100));
    juce::String error;
    const auto copy = tc::playableFile (track (f), copies(), error);
    EXPECT_EQ (copy, copies().getChildFile ("Song (2).wav"));
    EXPECT_EQ (tc::playableFile (track (f), copies(), error), copy);

    // A folder or a FIFO holding a name is passed over, never replaced or opened.
    const auto other = source ("Other.ogg");
    copies().getChildFile ("Other.wav").createDirectory();
    ASSERT_EQ (mkfifo (copies().getChildFile ("Other (2).wav").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (tc::playableFile (track (other), copies(), error), copies().getChildFile ("Other (3).wav")) << error;
    EXPECT_TRUE (copies().getChildFile ("Other.wav").isDirectory());
}

TEST_F (PlayableFile, SixChannelsGiveTheFirstTwo)
{
    auto six = tone (6, 4410, 300);
    const auto f = temp.folder.getChildFile ("Six.wav");
    ASSERT_TRUE (tc::test::writeAudio (f, six, 44100, 24));
    juce::String error;
    const auto copy = tc::playableFile (track (f), copies(), error);
    const auto back = tc::test::readAudio (copy);
    ASSERT_EQ (back.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4410; i += 37)
            EXPECT_NEAR (back.getSample (c, i), six.getSample (c, i), 1e-5f);
}

TEST_F (PlayableFile, EmptyTrackGivesAnEmptyValidWav)
{
    const auto f = temp.folder.getChildFile ("Empty.wav");
    ASSERT_TRUE (tc::test::writeAudio (f, juce::AudioBuffer<float> (1, 0), 44100));
    juce::String error;
    const auto copy = tc::playableFile (track (f), copies(), error);
    ASSERT_TRUE (copy.existsAsFile()) << error;
    std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (copy));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->lengthInSamples, 0);
}

TEST_F (PlayableFile, UnreadableTrack)
{
    const auto f = temp.folder.getChildFile ("Broken.mp3");
    f.replaceWithText ("not audio");
    juce::String error = "kept";
    EXPECT_EQ (tc::playableFile (track (f), copies(), error), juce::File());
    EXPECT_EQ (error, "Can't read Broken.mp3");

    // A track Live would get as it is must be there: no success for a missing file.
    error = "kept";
    EXPECT_EQ (tc::playableFile (track (temp.folder.getChildFile ("Gone.wav"), false), copies(), error), juce::File());
    EXPECT_EQ (error, "Can't read Gone.wav");
}

TEST_F (PlayableFile, LongNamesAreShortened)
{
    const juce::String stem = juce::String::repeatedString ("Long name ", 30); // 300 bytes
    const auto f = source (stem.substring (0, 240) + ".ogg");
    juce::String error;
    const auto copy = tc::playableFile (track (f), copies(), error);
    ASSERT_TRUE (copy.existsAsFile()) << error;
    EXPECT_LE (copy.getFileName().getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (copy.getFileName().startsWith ("Long name Long name"));
}

TEST_F (PlayableFile, ConcurrentCopiesNeverMixTracks)
{
    // Same-named tracks copied into one folder from several threads at once.
    std::vector<juce::File> sources;
    for (int i = 0; i < 4; ++i)
    {
        auto f = temp.folder.getChildFile ("s" + juce::String (i)).getChildFile ("Song.ogg");
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (tc::test::writeAudio (f, tone (1, 44100, 200.0 * (i + 1)), 44100));
        sources.push_back (f);
    }
    std::vector<juce::File> results (8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&, t] {
            juce::String error;
            results[(size_t) t] = tc::playableFile (track (sources[(size_t) t % 4]), copies(), error);
        });
    for (auto& t : threads)
        t.join();

    for (int t = 0; t < 8; ++t)
    {
        ASSERT_TRUE (results[(size_t) t].existsAsFile());
        EXPECT_EQ (results[(size_t) t], results[(size_t) (t + 4) % 8]); // one copy per track
        const auto copy = tc::test::readAudio (results[(size_t) t]);
        const auto original = tc::test::readAudio (sources[(size_t) t % 4]);
        for (int i = 0; i < 44100; i += 101)
            ASSERT_NEAR (copy.getSample (0, i), original.getSample (0, i), 1e-5f);
    }
    EXPECT_EQ (copies().getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST_F (PlayableFile, AFailedWriteLeavesNothingBehind)
{
    const auto f = source ("Song.ogg", 2, 44100 * 3);
    copies().createDirectory();

    // Files may grow to 64 KB only: the copy's stream fails part-way.
    juce::String error;
    const auto copy = [&] {
        const tc::test::FileSizeLimit limit (65536);
        return tc::playableFile (track (f), copies(), error);
    }();

    EXPECT_EQ (copy, juce::File());
    EXPECT_EQ (error, "Can't write " + copies().getChildFile ("Song.wav").getFullPathName());
    EXPECT_EQ (copies().getNumberOfChildFiles (juce::File::findFiles), 0);
}

// A copy reports how far it is, and a stop leaves neither a copy nor a temporary.
TEST_F (PlayableFile, CopyReportsProgressAndStops)
{
    const auto f = source ("Song.ogg", 2, 44100 * 5);
    std::vector<double> seen;
    juce::String error;
    const auto copy = tc::playableFile (track (f), copies(), error, [&] (double p) {
        seen.push_back (p);
        return true;
    });
    ASSERT_TRUE (copy.existsAsFile()) << error;
    ASSERT_GE (seen.size(), 3u); // 5 s at 44.1 kHz: four blocks of 65536
    EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ (seen.back(), 1.0);

    const auto other = source ("Other.ogg", 2, 44100 * 5, 220);
    int calls = 0;
    error = {};
    EXPECT_EQ (tc::playableFile (track (other), copies(), error, [&] (double) { return ++calls < 2; }), juce::File());
    EXPECT_EQ (error, "Cancelled");
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (copies().getNumberOfChildFiles (juce::File::findFiles, "*"), 1); // only Song.wav
}
} // namespace
