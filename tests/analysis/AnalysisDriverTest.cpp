/*
 * Runs the analysis from end to end on generated audio files and checks its error texts, limits,
 * progress calls and results. Many tests stop the run at a chosen progress label and look at which
 * parts of the result are filled by then, which pins the order of the stages. Others call the
 * detail helpers directly with numbers worked out by hand. Error texts are compared word for word,
 * so the tests that check them first switch the language to English.
 */
#include "analysis/AnalysisDriver.h"

#include "analysis/AnalysisDriverDetail.h"
#include "analysis/TrackerChoice.h"
#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"
#include "text/Translations.h"
#include "support/AudioFiles.h"
#include "support/EncodedAudio.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include <sys/stat.h>

namespace syn = tc::synthetic;

namespace
{
// Switches the language for one test and puts the old one back on scope exit, so a fatal assertion
// that returns early can't leave the next test in the wrong language.
struct English
{
    // Initialised before the constructor's body runs, so it holds the language from before the
    // switch.
    int before = tc::currentLanguage();
    English() { tc::setCurrentLanguage (0); }
    ~English() { tc::setCurrentLanguage (before); }
};

using Folder = tc::test::TempFolder;

// Hands the file back so that a row of a test table can write it and name it in one expression.
juce::File silentWav (const juce::File& file, double rate, int64_t samples)
{
    syn::writeWav (file, { std::vector<float> ((size_t) samples, 0.0f) }, rate, 8);
    return file;
}

// A progress callback that stops at the first call with the given label, and records them all.
struct Stopper
{
    // The callback captures this object's address, so the Stopper has to outlive the analysis it
    // is passed to and must not be moved meanwhile.
    juce::String stopAt;
    std::vector<std::pair<double, juce::String>> calls;

    tc::AnalysisProgress callback()
    {
        return [this] (double f, const juce::String& label) {
            // Recorded before the comparison, so the call that stops the run is in the list too,
            // as its last entry if the driver then stays quiet.
            calls.emplace_back (f, label);
            return label != stopAt;
        };
    }
};

const char* const cancelled = "Cancelled";
const char* const tooShort = "This file is too short to find a beat in (under 4 seconds).";
const char* const tooLong = "This file is longer than 30 minutes: give Tactora one track at a time.";
const char* const unreadable = "Tactora can't read this file.";
} // namespace

TEST (Analyse, ErrorTextsAndLimits)
{
    English english;
    Folder folder;
    folder.file ("empty.wav").create();
    folder.file ("folder.wav").createDirectory();
    folder.file ("text.wav").replaceWithText ("not audio at all");
    // Opening a FIFO blocks until someone writes to it; a device never ends. Neither is
    // opened, and neither is taken for an empty file.
    const auto fifo = folder.file ("fifo.wav");
    mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
    const auto fifoLink = folder.file ("link.wav");
    fifo.createSymbolicLink (fifoLink, true);
    // A Latin-1 name: bytes that aren't UTF-8.
    const std::string latin1 = (folder.folder.getFullPathName() + "/caf").toStdString() + "\xe9 98 BPM.wav";
    // The four bytes keep the file from being empty, so the name and not the size decides the
    // error. The path goes in as raw bytes, since the name can't be written as valid UTF-8.
    std::ofstream (latin1) << "RIFF";

    struct Case
    {
        const char* name;
        juce::File file;
        juce::String error;
    };
    // Files that pass the checks stop at the first progress call, so they are never read.
    const Case cases[] = {
        { "empty", folder.file ("empty.wav"),
          "This file is empty on this computer (0 bytes). If it's in Dropbox it's probably online-only: make it "
          "available offline in your file manager, then drop it in again." },
        { "missing", folder.file ("missing.wav"), unreadable },
        { "a folder", folder.file ("folder.wav"), unreadable },
        { "not audio", folder.file ("text.wav"), unreadable },
        { "a FIFO", fifo, unreadable },
        { "a link to a FIFO", fifoLink, unreadable },
        { "a device", juce::File ("/dev/zero"), unreadable },
        { "a name that isn't UTF-8", juce::File (juce::String (juce::CharPointer_UTF8 (latin1.c_str()))),
          "Tactora can't handle this file's name: it isn't UTF-8 text. Rename the file, then drop it in again." },
        { "7999 Hz", silentWav (folder.file ("low.wav"), 7999.0, 7999 * 10), tooShort },
        { "exactly 4 s", silentWav (folder.file ("four.wav"), 8000.0, 32000), cancelled },
        { "a sample under 4 s", silentWav (folder.file ("under.wav"), 8000.0, 31999), tooShort },
        { "exactly 30 min", silentWav (folder.file ("thirty.wav"), 8000.0, 8000 * 1800), cancelled },
        { "a sample over 30 min", silentWav (folder.file ("over.wav"), 8000.0, 8000 * 1800 + 1), tooLong },
    };
    // Both duration limits are inclusive: 32000 samples at 8000 Hz are exactly 4 s and get as far
    // as reading, while 31999 are refused. The 7999 Hz file lasts ten seconds, so it is its rate
    // that earns the "too short" text.
    for (const auto& c : cases)
    {
        Stopper stopper { "Reading", {} };
        const auto a = tc::analyse (c.file, stopper.callback());
        EXPECT_EQ (a.error, c.error) << c.name;
        EXPECT_EQ (a.file, c.file) << c.name;
        EXPECT_TRUE (a.grid.beats.empty()) << c.name;
    }

    // A refused file still reports what its header says, but no samples, because the limits are
    // checked before anything is read. It also shows that a null callback is accepted.
    const auto refused = tc::analyse (folder.file ("under.wav"), nullptr);
    EXPECT_EQ (refused.sampleRate, 8000.0);
    EXPECT_EQ (refused.lengthInSamples, 31999);
    EXPECT_EQ (refused.numChannels, 1);
    EXPECT_FALSE (refused.needsWav);
    EXPECT_TRUE (refused.mono.empty());
}

TEST (Analyse, LimitsAtEveryRate)
{
    English english;
    struct Case
    {
        double rate;
        int64_t length;
        juce::String error;
    };
    // The lengths sit on the limits and one sample beside them: 44100 * 4 = 176400, 192000 * 1800
    // = 345600000, and 22050.5 * 4 = 88202 for a fractional rate. At 7999 Hz, 100000000 samples
    // last over three hours, yet the answer is "too short", so the rate is judged before the
    // length. A rate of zero has to give the same answer.
    const Case cases[] = {
        { 44100.0, 176400, "" },          { 44100.0, 176399, tooShort },
        { 192000.0, 345600000, "" },      { 192000.0, 345600001, tooLong },
        { 7999.0, 100000000, tooShort },  { 0.0, 100, tooShort },
        { 22050.5, 88202, "" },           { 22050.5, 88201, tooShort },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::detail::limitsError (c.rate, c.length), c.error) << c.rate << " Hz, " << c.length;
}

TEST (Analyse, MixesNaNAndWildSamplesSafely)
{
    English english;
    Folder folder;
    const double rate = 8000.0;
    const size_t n = 5 * 8000;
    std::vector<float> left (n), right (n);
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = 0.5f * (float) std::sin (0.01 * (double) i);
        right[i] = 0.25f;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each bad value gets a sample of its own, so the checks below can tell which rule handled it.
    // Samples 100 to 104 test the right channel and 105 the left.
    right[100] = nan;
    right[101] = inf;
    right[102] = -inf;
    right[103] = 20.0f;
    right[104] = -20.0f;
    left[105] = 9.0f;
    const auto file = folder.file ("wild.wav");
    ASSERT_TRUE (syn::writeWav (file, { left, right }, rate, 32));

    // Stopped while the model listens: the mono mix and the loudness are there.
    Stopper stopper { "Listening for the beat", {} };
    const auto a = tc::analyse (file, stopper.callback());
    EXPECT_EQ (a.error, cancelled);
    // Fatal, because the checks below index into the mix.
    ASSERT_EQ (a.mono.size(), n);
    EXPECT_EQ (a.numChannels, 2);
    // An ordinary sample next to the bad ones: half of each channel, with 0.25 on the right adding
    // 0.125. It would change if a bad value spread to its neighbour.
    EXPECT_FLOAT_EQ (a.mono[99], 0.5f * left[99] + 0.125f);
    // A NaN or infinite sample counts as silence, so just the left half remains.
    EXPECT_FLOAT_EQ (a.mono[100], 0.5f * left[100]);
    EXPECT_FLOAT_EQ (a.mono[101], 0.5f * left[101]);
    EXPECT_FLOAT_EQ (a.mono[102], 0.5f * left[102]);
    // Finite samples are held to the range -8 to 8 before mixing: 20 becomes 8 and adds 4, not 10.
    // The 9 on the left below is held the same way.
    EXPECT_FLOAT_EQ (a.mono[103], 0.5f * left[103] + 4.0f);
    EXPECT_FLOAT_EQ (a.mono[104], 0.5f * left[104] - 4.0f);
    EXPECT_FLOAT_EQ (a.mono[105], 4.0f + 0.125f);
    EXPECT_EQ (a.loudness, tc::detail::loudnessOf (a.mono, rate));
    // A single NaN left in the mix could make the loudness NaN, and this comparison would fail
    // then too.
    EXPECT_GT (a.loudness, -100.0f);
    EXPECT_TRUE (a.frames.beat.empty());
}

TEST (Analyse, LoudnessIsTheEightiethPercentileOfWindowEnergies)
{
    // 4 s at 44100 Hz: ten windows of 17640 samples; p = 7.2, between the 8th and 9th smallest.
    const double rate = 44100.0;
    // Deliberately out of order, so the result is right only if the windows are sorted by energy.
    const float levels[] = { 0.3f, 0.01f, 0.5f, 0.02f, 0.9f, 0.1f, 0.05f, 0.7f, 0.2f, 0.04f };
    std::vector<float> mono;
    std::vector<double> energies;
    for (const float level : levels)
    {
        mono.insert (mono.end(), 17640, level);
        // The mean square of a constant level is its square. The 1e-12 keeps the logarithm finite
        // for silence.
        energies.push_back (10.0 * std::log10 ((double) level * level + 1e-12));
    }
    std::sort (energies.begin(), energies.end());
    // Between the levels 0.5 (-6.02 dB) and 0.7 (-3.10 dB), a fifth of the way up: about -5.44 dB.
    const auto expected = (float) (energies[7] + 0.2 * (energies[8] - energies[7]));
    EXPECT_NEAR (tc::detail::loudnessOf (mono, rate), expected, 1e-4);

    // A tail shorter than a window is left out.
    mono.insert (mono.end(), 17639, 1.0f);
    // The tail is louder than every window and one sample short of being one. Counted as an
    // eleventh, it would move p to 8.0 and the result to -3.10 dB.
    EXPECT_NEAR (tc::detail::loudnessOf (mono, rate), expected, 1e-4);

    // With no complete window there is nothing to measure, and -100 stands for that. At a rate of
    // 1 Hz, a window of 0.4 s comes to less than one sample, which has to end the same way.
    EXPECT_EQ (tc::detail::loudnessOf (std::vector<float> (17639, 0.5f), rate), -100.0f);
    EXPECT_EQ (tc::detail::loudnessOf (std::vector<float> (100, 0.5f), 1.0), -100.0f);
    // One full window of silence is measured, and 10 * log10 (1e-12) is -120. So -100 isn't the
    // lowest possible value, and a real result can lie below it.
    EXPECT_NEAR (tc::detail::loudnessOf (std::vector<float> (17640, 0.0f), rate), -120.0f, 1e-3);
}

TEST (Analyse, CancelsAtEveryStageAndReportsInOrder)
{
    English english;
    Folder folder;
    const double rate = 22050.0;
    const auto file = folder.file ("groove.wav");
    ASSERT_TRUE (syn::writeWav (file, { syn::groove (128, 10.0, rate, true) }, rate));

    struct Case
    {
        const char* stage;
        bool frames;
        bool loudness;
    };
    // What a run leaves behind when it is stopped at each label: the loudness is ready before the
    // model listens, and the model's frames before the tracker starts.
    const Case cases[] = {
        { "Reading", false, false },
        { "Listening for the beat", false, true },
        { "Finding the 1", true, true },
    };
    for (const auto& c : cases)
    {
        Stopper stopper { c.stage, {} };
        const auto a = tc::analyse (file, stopper.callback());
        EXPECT_EQ (a.error, cancelled) << c.stage;
        EXPECT_EQ (a.frames.beat.empty(), ! c.frames) << c.stage;
        EXPECT_EQ (a.loudness > -100.0f, c.loudness) << c.stage;
        EXPECT_TRUE (a.grid.beats.empty()) << c.stage;
        EXPECT_TRUE (a.grid.notes.empty()) << c.stage;
        // The driver must not call back again once it has been told to stop, not even to report
        // that it is done.
        EXPECT_EQ (stopper.calls.back().second, c.stage);
    }

    // Inside the tracker: its stop checks ask the same callback, at the same stage.
    int findingCalls = 0;
    // Just the calls of the last stage are counted. The first one, which announces the stage, is
    // let through, so the refusal meets the second, asked by the tracker itself.
    const auto inTracker = tc::analyse (file, [&] (double, const juce::String& label) {
        return label != "Finding the 1" || ++findingCalls < 2;
    });
    EXPECT_EQ (inTracker.error, cancelled);
    EXPECT_TRUE (inTracker.grid.beats.empty());
    // Exactly two: the refusal is taken at once and the question isn't repeated.
    EXPECT_EQ (findingCalls, 2);

    Stopper all;
    const auto done = tc::analyse (file, all.callback());
    EXPECT_EQ (done.error, "");
    EXPECT_GE (done.grid.beats.size(), 2u);
    EXPECT_GT (done.grid.tempo, 0.0);
    EXPECT_EQ (done.frames.beat.size(), done.frames.downbeat.size());
    // At 22050 Hz the mix keeps the file's own rate, so the two lengths agree. Above 48 kHz they
    // can differ.
    EXPECT_EQ (done.mono.size(), (size_t) done.lengthInSamples);

    // Fatal, because the checks below read the first, the last and the last but one call.
    ASSERT_GE (all.calls.size(), 4u);
    EXPECT_EQ (all.calls.front(), std::make_pair (0.0, juce::String ("Reading")));
    // The tracker's stop checks arrive as progress calls too, so the last of them must still carry
    // the stage's own 0.88 and not a fraction of its own.
    EXPECT_EQ (all.calls[all.calls.size() - 2], std::make_pair (0.88, juce::String ("Finding the 1")));
    EXPECT_EQ (all.calls.back(), std::make_pair (1.0, juce::String ("Done")));
    const juce::StringArray order { "Reading", "Listening for the beat", "Finding the 1", "Done" };
    for (size_t i = 1; i < all.calls.size(); ++i)
    {
        EXPECT_GE (all.calls[i].first, all.calls[i - 1].first) << i;
        // A label outside the list has index -1. The first label is "Reading", index 0, so an
        // unknown one shows up as a step backwards and fails here.
        EXPECT_GE (order.indexOf (all.calls[i].second), order.indexOf (all.calls[i - 1].second)) << i;
        if (all.calls[i].second == "Listening for the beat")
        {
            EXPECT_TRUE (all.calls[i].first >= 0.1 && all.calls[i].first <= 0.85) << all.calls[i].first;
        }
    }

    // Without a callback the same file goes through to the same grid.
    const auto quiet = tc::analyse (file, nullptr);
    EXPECT_EQ (quiet.error, "");
    // Compared exactly: asking for progress must not influence the result.
    EXPECT_EQ (quiet.grid.beats, done.grid.beats);
}

// The tracker takes seconds on a long track, so it keeps asking: a stop during it (here at
// its third question) ends the analysis as cancelled, with nothing of a half-made grid.
TEST (Analyse, AStopWhileTrackingCancels)
{
    English english;
    Folder folder;
    const double rate = 22050.0;
    for (const bool lowEnd : { true, false }) // the full-track tracker, then the vocal one
    {
        SCOPED_TRACE (lowEnd ? "full track" : "vocal");
        const auto file = folder.file (lowEnd ? "groove.wav" : "highs.wav");
        ASSERT_TRUE (syn::writeWav (file, { syn::groove (128, 20.0, rate, lowEnd) }, rate));

        int asked = 0;
        // The count rises on calls of the last stage alone, so the refusal comes at the third of
        // these however often the earlier stages report.
        const auto a = tc::analyse (file, [&] (double, const juce::String& label) {
            return label != "Finding the 1" || ++asked < 3;
        });
        EXPECT_EQ (asked, 3);
        EXPECT_EQ (a.error, cancelled);
        EXPECT_TRUE (a.grid.beats.empty());
        EXPECT_TRUE (a.grid.notes.empty());
        // The model had finished before the tracker was stopped, so its frames are kept; just the
        // grid is withheld.
        EXPECT_FALSE (a.frames.beat.empty());
    }
}

TEST (Analyse, MonoRates)
{
    // Rates up to 48000 Hz stay as they are. Higher ones come down by a simple ratio: 88200 halves
    // to 44100, 64000 * 3/4 and 50000 * 24/25 give 48000. Where no such ratio exists the file's
    // own rate is kept, so a mono rate can be above 48000.
    const std::pair<double, double> cases[] = {
        { 8000, 8000 },     { 44100, 44100 },   { 48000, 48000 },   { 88200, 44100 },
        { 96000, 48000 },   { 176400, 44100 },  { 192000, 48000 },  { 384000, 48000 },
        { 64000, 48000 },   { 50000, 48000 },   { 100000, 48000 },  { 96000.5, 96000.5 },
        { 48001, 48001 }, // 48000 / 48001 has too many phases to bring down exactly
    };
    for (const auto& [file, mono] : cases)
        EXPECT_EQ (tc::monoRateFor (file), mono) << file;
}

// A long file at 192 kHz would need 1.4 GB as a mono mix at its own rate: the mix is kept
// at 48 kHz, and the grid, in seconds, is the one the same music at 48 kHz gets.
TEST (Analyse, FilesAbove48kHzAreHeardAt48kHz)
{
    English english;
    Folder folder;
    const auto high = syn::groove (128, 12.0, 192000.0, true);
    const auto file = folder.file ("high.wav");
    ASSERT_TRUE (syn::writeWav (file, { high }, 192000.0, 32));
    const auto a = tc::analyse (file, nullptr);
    ASSERT_EQ (a.error, "");
    EXPECT_EQ (a.sampleRate, 192000.0);
    // Rate and length describe the file, not the mix: here the mix holds a quarter as many
    // samples. Positions in it have to be worked out with the mono rate.
    EXPECT_EQ (a.lengthInSamples, (int64_t) high.size());
    // Sample for sample what one resample call over the whole signal gives, so a mix made piece by
    // piece may leave no seams.
    EXPECT_EQ (a.mono, tc::resample (high.data(), (int) high.size(), 192000.0, 48000.0));
    // Measured on the signal at the file's own rate, before it is brought down.
    EXPECT_EQ (a.loudness, tc::detail::loudnessOf (high, 192000.0));

    // The second file holds the first run's mix, not music generated anew at 48 kHz. Both runs
    // then hear the same samples, and their grids can be compared for equality.
    const auto low = folder.file ("low.wav");
    ASSERT_TRUE (syn::writeWav (low, { a.mono }, 48000.0, 32));
    const auto b = tc::analyse (low, nullptr);
    ASSERT_EQ (b.error, "");
    EXPECT_EQ (a.grid.beats, b.grid.beats);
    EXPECT_EQ (a.grid.tempo, b.grid.tempo);
}

TEST (Analyse, AHumWithoutAttacksFindsNoBeatAndStillSaysDone)
{
    English english;
    Folder folder;
    // Six seconds, comfortably past the 4 s limit, so the run reaches the tracker instead of being
    // refused.
    std::vector<float> hum (8000 * 6);
    for (size_t i = 0; i < hum.size(); ++i)
        hum[i] = 0.5f * (float) std::sin (2.0 * M_PI * 60.0 * (double) i / 8000.0);
    const auto file = folder.file ("hum.wav");
    ASSERT_TRUE (syn::writeWav (file, { hum }, 8000.0));

    Stopper stopper;
    const auto a = tc::analyse (file, stopper.callback());
    EXPECT_EQ (a.error, "Tactora didn't find a beat in this file.");
    // Finding no beat is a completed analysis and not a stop, so progress still runs to its end
    // although there is an error text.
    EXPECT_EQ (stopper.calls.back(), std::make_pair (1.0, juce::String ("Done")));
    EXPECT_FALSE (a.frames.beat.empty());
    ASSERT_FALSE (a.grid.notes.empty());
    // The same choice again, to read the route it took.
    const tc::detail::Attacks attacks (a.mono, a.sampleRate, tc::resample);
    // "hum" is the file's name without its extension, as the driver passes it on. The tracker
    // choice takes the name as an input, so another one here might not repeat the same choice.
    const auto routed = tc::detail::chooseTracker (attacks, a.frames, "hum");
    EXPECT_EQ (routed.route, tc::detail::Route::fullTrack);
    EXPECT_EQ (routed.grid.notes, a.grid.notes);
}

// People's libraries hold files cut short or damaged in the middle: what decodes is
// analysed, and a note says the file ended early.
TEST (Analyse, DamagedCompressedFilesAnalyseWhatDecodes)
{
    English english;
    Folder folder;
    const double rate = 44100.0;
    const auto music = syn::groove (120.0, 24.0, rate, true);
    juce::AudioBuffer<float> signal (1, (int) music.size());
    signal.copyFrom (0, 0, music.data(), (int) music.size());

    struct Case
    {
        const char* name;
        const char* muxer;
        const char* encoder;
        int rate;
        bool corrupt; // 64 KB of noise in the middle, else cut in half
    };
    const Case cases[] = {
        { "cut.mp3", "mp3", "libmp3lame", 44100, false },
        { "corrupt.mp3", "mp3", "libmp3lame", 44100, true },
        { "cut.aac", "adts", "aac", 44100, false },
        { "corrupt.aac", "adts", "aac", 44100, true },
        { "corrupt.opus", "ogg", "libopus", 48000, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.name);
        juce::AudioBuffer<float> at (1, (int) (signal.getNumSamples() * (double) c.rate / rate));
        // Takes the nearest earlier sample without interpolating: at 48000 Hz, sample 100 comes
        // from position 91.875 and reads sample 91. The minimum keeps the last reads inside the
        // signal. At 44100 Hz it is a plain copy.
        for (int i = 0; i < at.getNumSamples(); ++i)
            at.setSample (0, i, signal.getSample (0, std::min (signal.getNumSamples() - 1, (int) (i * rate / c.rate))));
        if (const auto problem = tc::test::encodeWithFfmpeg (file, c.muxer, c.encoder, at, c.rate); ! problem.empty())
        {
            // Recorded without ending the test, so one failed encoding doesn't keep the other
            // formats from being tried.
            ADD_FAILURE() << problem;
            continue;
        }
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        if (c.corrupt)
        {
            // The fixed seed, set anew for each file, makes the damage the same on every run. The
            // encoded file has to be at least 128 KB long, or 64 KB from its middle would run past
            // the end.
            juce::Random random (3);
            for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 65536; ++i)
                bytes[i] = (char) random.nextInt (256);
        }
        else
        {
            bytes.setSize (bytes.getSize() / 2);
        }
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto a = tc::analyse (file, nullptr);
        EXPECT_EQ (a.error, "");
        // The length counts what was decoded, not what the music had before the damage. The 24 s
        // of music must come out shorter than 22 s to show that the end is missing.
        const double seconds = (double) a.lengthInSamples / a.sampleRate;
        // JUCE's MP3 decoder takes some of the noise for frames before it gives up.
        EXPECT_GT (seconds, 6.0);
        EXPECT_LT (seconds, 22.0);
        EXPECT_EQ (a.mono.size(), (size_t) a.lengthInSamples);
        ASSERT_FALSE (a.grid.notes.empty());
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the note begins. The note has to be the last one, after any the tracker wrote.
        EXPECT_EQ (a.grid.notes.back().rfind ("the file ends early: only its first ", 0), 0u) << a.grid.notes.back();
        EXPECT_NEAR (a.grid.tempo, 120.0, 3.0);
    }
}

TEST (Analyse, ModelAndNameRules)
{
    English english;
    // A message from the model outranks a stop: with both present the failure is reported, and a
    // stop reads as cancelled only when there is no message.
    EXPECT_EQ (tc::detail::modelRunError (true, ""), cancelled);
    EXPECT_EQ (tc::detail::modelRunError (false, ""), "The beat model gave nothing back.");
    EXPECT_EQ (tc::detail::modelRunError (true, "not enough memory"), "The beat model failed: not enough memory");
    EXPECT_EQ (tc::detail::modelRunError (false, "bad shape"), "The beat model failed: bad shape");

    const juce::File song ("/music/Lead Vox 124bpm.wav");
    struct Case
    {
        const char* blind;
        std::string name;
    };
    // Nothing but exactly "1" hides the file's name from the tracker; "true" and "01" leave it
    // visible, as does a null pointer.
    const Case cases[] = {
        { nullptr, "Lead Vox 124bpm" }, { "1", "" }, { "true", "Lead Vox 124bpm" },
        { "01", "Lead Vox 124bpm" },    { "", "Lead Vox 124bpm" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::detail::trackerName (song, c.blind), c.name) << (c.blind ? c.blind : "unset");
    // The accented letter has to survive the conversion to std::string as UTF-8, and just the
    // extension is dropped.
    EXPECT_EQ (tc::detail::trackerName (juce::File (juce::String::fromUTF8 ("/music/Canción 98 BPM.mp3")), nullptr), "Canción 98 BPM");
}
