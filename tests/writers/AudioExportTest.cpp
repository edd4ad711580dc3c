/*
 * Renders small synthetic tracks to new tempos and measures the results: where clicks land, frame
 * counts, pitch, sample format, the acid chunk, and what is left on disk after a refusal, a cancel
 * or a failed write. A test writes a source file into the fixture's temporary folder, pairs it
 * with a hand-built Analysis, passes both to render and reads the target back. Targets lie in a
 * subfolder that render does not create, so a test must create it before an export that should
 * succeed. Beat positions count from the grid's 1, and k is beats per output frame, bpm / 60 /
 * rate, which ties frame counts to beats.
 */
#include "writers/AudioExport.h"

#include "analysis/audio/AudioFormats.h"
#include "support/AudioFixtures.h"
#include "writers/Relocks.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace tc::audioexport;
using tc::test::TempFolder;

constexpr double sr = 44100.0;

// A hand-made grid: 12 beats at 120 BPM from 0 s with the 1 six beats in, then 8 beats at
// 100 BPM, 8 beats of a live drummer around 100 BPM (+-12 ms), then 16 beats at 110 BPM.
std::vector<double> drummerBeats()
{
    std::vector<double> beats;
    double t = 0.0;
    const double jitter[] = { 0.0, 0.012, -0.008, 0.011, -0.012, 0.006, -0.004, 0.009 };
    for (int i = 0; i < 12; ++i, t += 0.5)
        beats.push_back (t);
    for (int i = 0; i < 8; ++i, t += 0.6)
        beats.push_back (t);
    // The jitter is added to the stored beat only, not to t, so the deviations don't add up and
    // the 110 BPM stretch still starts at exactly 15.6 s (6 + 4.8 + 4.8).
    for (int i = 0; i < 8; ++i, t += 0.6)
        beats.push_back (t + jitter[i]);
    for (int i = 0; i < 16; ++i, t += 60.0 / 110.0)
        beats.push_back (t);
    return beats;
}

// Fills in by hand what the exporter reads of an analysis. The argument one is an index into
// beats, not a time: 6 means that beats[6] is the 1 and that beats[0] is beat -6.
tc::Analysis analysisOf (const juce::File& file, std::vector<double> beats, int one, double tempo, double rate = sr)
{
    tc::Analysis a;
    a.file = file;
    a.sampleRate = rate;
    a.grid.beats = std::move (beats);
    a.grid.one = one;
    a.grid.tempo = tempo;
    a.grid.beatsPerBar = 4;
    return a;
}

struct AudioExport : ::testing::Test
{
    // GoogleTest builds a new fixture object for each test, so each test has its own folder and
    // file names can repeat between tests.
    TempFolder temp;

    tc::Analysis clickSource()
    {
        // The same beat list places the clicks and forms the grid, so any offset measured later
        // comes from the export and not from the source. The 0.3 s after the last beat leaves its
        // click room to sound.
        const auto beats = drummerBeats();
        const auto file = temp.folder.getChildFile ("Clicks.wav");
        EXPECT_TRUE (tc::test::writeAudio (file, tc::test::clickTrack (beats, sr, beats.back() + 0.3), sr));
        return analysisOf (file, beats, 6, 110);
    }

    tc::Analysis steadySource (const juce::String& name, const juce::AudioBuffer<float>& audio, int bits = 16)
    {
        const auto file = temp.folder.getChildFile (name);
        EXPECT_TRUE (tc::test::writeAudio (file, audio, sr, bits));
        std::vector<double> beats;
        // The beats run up to one second past the end of the audio, so the file's end still lies
        // between two beats. For 4 s of audio the last beat is at 4.5 s.
        for (double t = 0; t < audio.getNumSamples() / sr + 1; t += 0.5)
            beats.push_back (t);
        return analysisOf (file, beats, 0, 120);
    }

    // Only names the file: neither it nor its folder is created here.
    juce::File out (const juce::String& name = "Out.wav") const { return temp.folder.getChildFile ("out").getChildFile (name); }

    // Looks only at files directly beside the target and fails on a name that isn't listed, such
    // as a leftover temporary. It doesn't require the listed files to exist, so tests check those
    // separately.
    bool onlyExpectedFiles (const juce::StringArray& names) const
    {
        for (const auto& f : temp.files())
            if (f.getParentDirectory() == out().getParentDirectory() && ! names.contains (f.getFileName()))
                return false;
        return true;
    }
};

// Each source click (at grid beat b) must come out at its target line (b - startBeat) / k,
// and the last clicks where the first ones are: no drift.
void expectClicksOnGrid (const tc::Analysis& a, const juce::File& file, double bpm, double startBeat)
{
    double rate = 0;
    const auto audio = tc::test::readAudio (file, &rate);
    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed and runs on.
    ASSERT_EQ (rate, a.sampleRate);
    const auto onsets = tc::test::clickOnsets (audio, rate, 0.2f);
    const double secondsPerBeat = 60.0 / bpm;

    std::vector<double> errors;
    for (size_t i = 0; i < a.grid.beats.size(); ++i)
    {
        // Beat i becomes a position relative to the 1, then to the export's first beat. With one =
        // 6, startBeat = -8 and 104 BPM, beat 0 is due at (0 - 6 + 8) * 60 / 104 = 1.154 s.
        const double target = ((double) i - a.grid.one - startBeat) * secondsPerBeat;
        // Without an intro the beats before the 1 have negative targets and are not in the export.
        // Targets in the last 50 ms are skipped too, as their click may be cut off by the end of
        // the file.
        if (target < 0 || target > audio.getNumSamples() / rate - 0.05)
            continue;
        double best = 1e9;
        // Keeps the signed distance to the nearest onset. The sign matters for the means below,
        // where early and late clicks must be able to cancel out.
        for (const double o : onsets)
            if (std::abs (o - target) < std::abs (best))
                best = o - target;
        errors.push_back (best);
        EXPECT_LT (std::abs (best), 0.005) << "beat " << i << " target " << target;
    }
    // Guards against passing on almost no matches, and keeps the windows of the first six and last
    // six errors below valid and apart.
    ASSERT_GE (errors.size(), 30u);
    EXPECT_EQ (onsets.size(), errors.size()); // no stray clicks

    const auto mean = [] (auto from, auto to) { double s = 0; for (auto p = from; p != to; ++p) s += *p; return s / (double) (to - from); };
    const double first = mean (errors.begin(), errors.begin() + 6), last = mean (errors.end() - 6, errors.end());
    // Tighter than the 5 ms allowed for a single click: a constant offset of the onset detector
    // cancels out in the difference, while a slow shift over the track remains.
    EXPECT_LT (std::abs (last - first), 0.0015) << "first " << first * 1e3 << " ms, last " << last * 1e3 << " ms";
}

TEST_F (AudioExport, ClicksLandOnTheTargetGridWithTheIntro)
{
    const auto a = clickSource();
    // Six beats before the 1 don't fit into one bar of 4, so the intro takes two bars and the
    // output starts at beat -8, the startBeat passed to the click check.
    ASSERT_EQ (introBars (a, 0), 2); // the 1 lies six beats in
    const double bpm = 104;
    // The plan has a relock in the 110 BPM stretch only when exported at 110; at 104 none.
    const auto target = out();
    target.getParentDirectory().createDirectory();
    const auto r = render (a, target, { Format::wav, bpm, 0, true }, {});
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    expectClicksOnGrid (a, target, bpm, -8);

    // Output frame 0 is beat -8: the source's first click (beat -6) lands two beats in,
    // the 1 eight beats in.
    const auto onsets = tc::test::clickOnsets (tc::test::readAudio (target), sr, 0.2f);
    ASSERT_FALSE (onsets.empty());
    EXPECT_NEAR (onsets[0], 2 * 60.0 / bpm, 0.005);
    EXPECT_NEAR (onsets[6], 8 * 60.0 / bpm, 0.005);
}

TEST_F (AudioExport, ClicksLandOnTheTargetGridThroughARelock)
{
    const auto a = clickSource();
    const double bpm = 110, k = bpm / 60 / sr;
    const double endBeat = a.grid.beatAtTime ((drummerBeats().back() + 0.3));
    const auto total = (int64_t) std::ceil (endBeat / k);
    // A precondition of the test: the plan for 110 BPM must hold at least one relock, or the click
    // check below would pass without ever crossing one.
    ASSERT_FALSE (detail::relocks (a.grid, bpm, sr, 0, total, -(5292 + 2 * 1323 + 3072), 5292 + 3 * 1323 + 1024).empty());

    const auto target = out ("Out.aif");
    target.getParentDirectory().createDirectory();
    // Starts below zero so that a first report of 0 counts as ordered. Equal reports in a row are
    // accepted, going back or above 1 is not, and the callback returns true to let the export go
    // on.
    double last = -1;
    bool ordered = true;
    const auto r = render (a, target, { Format::aiff, bpm, 0, false }, [&] (double p) { ordered = ordered && p >= last && p <= 1; last = p; return true; });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_TRUE (ordered);
    EXPECT_DOUBLE_EQ (last, 1.0);
    expectClicksOnGrid (a, target, bpm, 0);

    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (target));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, total); // exactly ceil ((endBeat - startBeat) / k)
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_TRUE (onlyExpectedFiles ({ "Out.aif" }));
}

TEST_F (AudioExport, LongStretchesAtOneRatioDoNotCreep)
{
    // A minute of short clicks at 120 BPM, slowed and sped up by about 8 %: hop rounding
    // that is not carried over would shift the last clicks by tens of milliseconds.
    constexpr double rate = 22050.0, seconds = 60.0;
    std::vector<double> beats;
    for (double t = 0.0; t < seconds; t += 0.5)
        beats.push_back (t);
    const auto file = temp.folder.getChildFile ("Minute.wav");
    ASSERT_TRUE (tc::test::writeAudio (file, tc::test::clickTrack (beats, rate, seconds), rate));
    const auto a = analysisOf (file, beats, 0, 120, rate);

    for (const double bpm : { 110.0, 120.0 / 0.92 })
    {
        SCOPED_TRACE (bpm);
        // Both tempos write to the same file, so the second round also replaces the first round's
        // export.
        const auto target = out();
        target.getParentDirectory().createDirectory();
        const auto r = render (a, target, { Format::wav, bpm, 0, false }, {});
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        expectClicksOnGrid (a, target, bpm, 0);
        // The exact length is checked as well, because clicks in the right places say nothing
        // about missing or surplus frames after the last one.
        EXPECT_EQ (tc::test::readAudio (target).getNumSamples(), (int64_t) std::ceil (a.grid.beatAtTime (seconds) / (bpm / 60 / rate)));
    }
}

// An independent reader of the RIFF chunks: finds "acid" and decodes it field by field.
struct Acid
{
    bool found = false;
    uint32_t flags = 0, beats = 0;
    uint16_t denominator = 0, numerator = 0;
    float tempo = 0;
};

// Returns found = false for a file that is no RIFF/WAVE or has no complete acid chunk. It shares
// no code with the writer, so an error in the writer's layout can't hide behind the same error in
// the reader.
Acid readAcid (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* b = static_cast<const uint8_t*> (data.getData());
    // RIFF numbers are little-endian; putting them together byte by byte gives the same value on
    // any host and needs no alignment.
    const auto u32 = [&] (size_t at) { return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24); };
    const auto u16 = [&] (size_t at) { return (uint16_t) (b[at] | (b[at + 1] << 8)); };
    Acid acid;
    if (data.getSize() < 12 || std::memcmp (b, "RIFF", 4) != 0 || std::memcmp (b + 8, "WAVE", 4) != 0)
        return acid;
    for (size_t at = 12; at + 8 <= data.getSize();)
    {
        const auto size = u32 (at + 4);
        // Both the size the chunk claims and the bytes really present must cover the 24 bytes
        // decoded below, or the reads would run past the buffer.
        if (std::memcmp (b + at, "acid", 4) == 0 && size >= 24 && at + 8 + 24 <= data.getSize())
        {
            const size_t p = at + 8;
            acid.found = true;
            acid.flags = u32 (p);
            acid.beats = u32 (p + 12);
            acid.denominator = u16 (p + 16);
            acid.numerator = u16 (p + 18);
            const auto bits = u32 (p + 20);
            // Copies the bit pattern into the float; a cast would convert the integer's value
            // instead.
            std::memcpy (&acid.tempo, &bits, 4);
        }
        // Chunks start at even offsets and the pad byte isn't counted in the size: a chunk of 5
        // bytes advances by 8 + 5 + 1 = 14. Without the last term the walk would lose its place
        // after an odd chunk.
        at += 8 + size + (size & 1);
    }
    return acid;
}

TEST_F (AudioExport, WavCarriesAcidTempoAndKeepsPitch)
{
    // A 440 Hz sine on a 120 BPM grid exported at 100 BPM: 20 % longer, same pitch.
    juce::AudioBuffer<float> sine (2, (int) (4 * sr));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (c, i, (float) (0.5 * std::sin (2 * juce::MathConstants<double>::pi * 440 * i / sr)));
    const auto a = steadySource ("Sine.wav", sine);
    const auto target = out();
    target.getParentDirectory().createDirectory();
    // Asks for 3 beats per bar although the grid has 4, so the numerator read back below shows
    // that the request wins over the grid.
    ASSERT_TRUE (render (a, target, { Format::wav, 100, 3, false }, {}).wasOk());

    const auto back = tc::test::readAudio (target);
    const double k = 100 / 60.0 / sr;
    const auto total = (int64_t) std::ceil (a.grid.beatAtTime (4.0) / k);
    ASSERT_EQ (back.getNumSamples(), total);
    EXPECT_EQ (back.getNumChannels(), 2);

    const auto acid = readAcid (target);
    ASSERT_TRUE (acid.found);
    EXPECT_EQ (acid.tempo, 100.0f);
    // 4 s at 120 BPM are 8 beats. At 100 BPM they last 4.8 s, about 211680 frames, and multiplying
    // by k and rounding gives 8 again.
    EXPECT_EQ (acid.beats, (uint32_t) std::llround ((double) total * k));
    EXPECT_EQ (acid.numerator, 3);
    EXPECT_EQ (acid.denominator, 4);
    EXPECT_EQ (acid.flags & 0x0c, 0x0cu); // stretch, disk based

    // Count rising zero crossings over the middle second.
    int crossings = 0;
    const auto* d = back.getReadPointer (0);
    const int from = (int) (1.5 * sr), to = (int) (2.5 * sr);
    // Each cycle has one step from below zero to zero or above, so one second of the tone counts
    // 440. Plain resampling to the slower tempo would lower it to 440 * 100 / 120, about 367, far
    // outside the tolerance.
    for (int i = from + 1; i < to; ++i)
        if (d[i - 1] < 0 && d[i] >= 0)
            ++crossings;
    EXPECT_NEAR (crossings, 440, 3);
}

TEST_F (AudioExport, LoudAndBrokenSamplesStayWithinTheClipLevel)
{
    // Full-scale noise with NaNs, infinities and huge values in a float file.
    juce::AudioBuffer<float> noisy (2, (int) (3 * sr));
    // The fixed seed makes the noise the same on each run.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noisy.getNumSamples(); ++i)
            noisy.setSample (c, i, (i / 4410) % 2 == 0 ? (random.nextFloat() * 2 - 1) * 1.8f : 0.9f * ((i / 50) % 2 ? 1 : -1));
    for (int i = 1000; i < 1100; ++i)
    {
        noisy.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        noisy.setSample (1, i, i % 2 ? std::numeric_limits<float>::infinity() : 1000.0f);
    }
    // Stored as 32-bit float, since integer samples could hold neither the NaNs and infinities nor
    // values above full scale.
    const auto a = steadySource ("Loud.wav", noisy, 32);
    const auto target = out();
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (render (a, target, { Format::wav, 131, 0, false }, {}).wasOk());

    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (target));
    EXPECT_TRUE (reader->usesFloatingPointData); // float source, no copy needed: float out
    EXPECT_EQ (reader->bitsPerSample, 32u);
    const auto back = tc::test::readAudio (target);
    float peak = 0;
    for (int c = 0; c < back.getNumChannels(); ++c)
        for (int i = 0; i < back.getNumSamples(); ++i)
        {
            // Needed besides the peak: std::max (peak, NaN) returns peak, so a NaN would slip
            // through the maximum unnoticed.
            ASSERT_TRUE (std::isfinite (back.getSample (c, i)));
            peak = std::max (peak, std::abs (back.getSample (c, i)));
        }
    EXPECT_LE (peak, 0.999f);
    // The lower bound catches an export that meets the limit by going silent or by being turned
    // down as a whole.
    EXPECT_GT (peak, 0.9f);
}

TEST_F (AudioExport, SampleFormatsAndChannels)
{
    // The first fields describe the source, the ones from outBits on what the export must have.
    // The audio is silent, as only the format is compared.
    struct Case { const char* name; int channels, bits; bool needsWav; Format format; int outBits, outChannels; bool isFloat; };
    const Case cases[] = {
        { "A.wav", 1, 16, false, Format::wav, 16, 1, false },
        { "B.wav", 2, 16, false, Format::aiff, 16, 2, false },
        { "C.wav", 2, 24, false, Format::wav, 24, 2, false },
        { "D.wav", 2, 32, false, Format::aiff, 24, 2, false },
        { "E.wav", 10, 16, true, Format::wav, 24, 8, false },
        { "F.wav", 2, 16, true, Format::aiff, 24, 2, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> audio (c.channels, (int) (0.5 * sr));
        audio.clear();
        auto a = steadySource (c.name, audio, c.bits);
        a.needsWav = c.needsWav;
        // The source name stays inside the target name, so case B writes B.wav.aif and no two
        // cases share a target.
        const auto target = out (juce::String (c.name) + (c.format == Format::wav ? ".wav" : ".aif"));
        target.getParentDirectory().createDirectory();
        const auto r = render (a, target, { c.format, 120, 0, false }, {});
        ASSERT_TRUE (r.wasOk()) << c.name << r.getErrorMessage();
        std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (target));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, c.outBits) << c.name;
        EXPECT_EQ ((int) reader->numChannels, c.outChannels) << c.name;
        EXPECT_EQ (reader->usesFloatingPointData, c.isFloat) << c.name;
    }
}

TEST_F (AudioExport, GuardsFailWithoutTouchingTheDisk)
{
    juce::AudioBuffer<float> audio (1, (int) sr);
    audio.clear();
    const auto good = steadySource ("Steady.wav", audio);
    const auto target = out();

    auto speech = good;
    speech.grid.kind = tc::Grid::speech;
    auto failed = good;
    failed.error = "broken";
    // A single beat has no interval to the next one, so it counts as no grid.
    auto oneBeat = good;
    oneBeat.grid.beats.resize (1);
    auto noTempo = good;
    noTempo.grid.tempo = 0;
    auto oddTempo = good;
    // The accepted range follows the track's own tempo, from half to double: 123.456 gives 61.728
    // and 246.912, shown rounded as 61.73 and 246.91. At 120 BPM it is 60 to 240.
    oddTempo.grid.tempo = 123.456;
    auto missing = good;
    missing.file = temp.folder.getChildFile ("Missing.wav");

    const juce::String noGrid = "A speech has no beat grid, so it can't be exported at a tempo.";
    // NaN has its own case because it compares false with both ends of the range, so a check for
    // too low or too high alone would let it pass.
    const struct { const tc::Analysis* a; double bpm; juce::String text; } cases[] = {
        { &speech, 120, noGrid }, { &failed, 120, noGrid }, { &oneBeat, 120, noGrid }, { &noTempo, 120, noGrid },
        { &good, 59.999, "Choose a tempo between 60 and 240 BPM." },
        { &good, 240.01, "Choose a tempo between 60 and 240 BPM." },
        { &good, std::nan (""), "Choose a tempo between 60 and 240 BPM." },
        { &oddTempo, 50, "Choose a tempo between 61.73 and 246.91 BPM." },
        { &missing, 120, "Can't read Missing.wav" },
    };
    for (const auto& c : cases)
    {
        const auto r = render (*c.a, target, { Format::wav, c.bpm, 0, false }, {});
        EXPECT_EQ (r.getErrorMessage(), c.text) << c.bpm;
        EXPECT_FALSE (target.getParentDirectory().exists());
    }
    // The range's ends themselves are accepted (and this one writes nothing: no folder).
    EXPECT_EQ (render (good, target, { Format::wav, 60, 0, false }, {}).getErrorMessage(), "Can't write " + target.getFullPathName());
    EXPECT_EQ (render (good, target, { Format::wav, 240, 0, false }, {}).getErrorMessage(), "Can't write " + target.getFullPathName());
    EXPECT_FALSE (target.getParentDirectory().exists());
}

// Grids no analyser makes, read from elsewhere: refused before anything is written, and
// never an export far longer than the source could give at the tempo ratio.
TEST_F (AudioExport, GridsThatDontFitTheFileAreRefused)
{
    juce::AudioBuffer<float> audio (1, (int) (4 * sr));
    audio.clear();
    const auto good = steadySource ("Steady.wav", audio); // beats every 0.5 s up to 4.5 s
    const auto target = out();
    target.getParentDirectory().createDirectory();

    const struct
    {
        const char* what;
        std::function<void (tc::Grid&)> spoil;
    } cases[] = {
        { "the 1 far past the beats", [] (tc::Grid& g) { g.one = 1 << 30; } },
        { "the 1 before the beats", [] (tc::Grid& g) { g.one = -1; } },
        { "a NaN beat", [] (tc::Grid& g) { g.beats[3] = std::nan (""); } },
        { "beats out of order", [] (tc::Grid& g) { std::swap (g.beats[2], g.beats[3]); } },
        { "a beat an hour after the file", [] (tc::Grid& g) { g.beats.back() = 3600.0; } },
        { "a meter of 7", [] (tc::Grid& g) { g.beatsPerBar = 7; } },
        { "a set 1 far past the beats", [] (tc::Grid& g) { g.setOnes = { 1 << 30 }; } },
        { "a tempo of 1e308", [] (tc::Grid& g) { g.tempo = 1e308; } },
        // Two million beats in the file: its beats say 30,000,000 BPM where the tempo
        // says 120, and the export would run for hours.
        { "two million beats", [] (tc::Grid& g) {
              g.beats.clear();
              for (int i = 0; i < 2000000; ++i)
                  g.beats.push_back (i * 2e-6);
          } },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so that one kind of damage doesn't carry over into the next.
        auto a = good;
        c.spoil (a.grid);
        // The case with the tempo of 1e308 is exported at that same tempo. At 120 the request
        // would lie below half the track's tempo, and the range message could come up instead of
        // the one expected here.
        const auto r = render (a, target, { Format::wav, a.grid.tempo <= 1000 ? 120 : 1e308, 0, false }, {});
        EXPECT_EQ (r.getErrorMessage(), "The beat grid of this track is damaged: analyse it again.") << c.what;
        EXPECT_FALSE (target.exists()) << c.what;
        EXPECT_TRUE (onlyExpectedFiles ({})) << c.what;
    }
}

// Only a regular file, or nothing, is ever replaced; a run killed half-way leaves its
// temporaries, and the next export to the same target clears them.
TEST_F (AudioExport, ReplacesOnlyARegularFileAndClearsWhatKilledRunsLeft)
{
    juce::AudioBuffer<float> audio (1, (int) (2 * sr));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, (float) std::sin (i * 0.05) * 0.3f);
    const auto a = steadySource ("Song.wav", audio);
    const auto folder = out().getParentDirectory();
    folder.createDirectory();

    const auto dir = out ("Folder.wav");
    dir.createDirectory();
    const auto fifo = out ("Fifo.wav");
    // A FIFO exists under the target's name but is no regular file. Opening one for writing
    // normally blocks until a reader comes, so an export that tried it could hang here.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& target : { dir, fifo })
    {
        EXPECT_EQ (render (a, target, { Format::wav, 100, 0, false }, {}).getErrorMessage(), "Can't write " + target.getFullPathName());
        EXPECT_TRUE (dir.isDirectory());
        EXPECT_FALSE (fifo.existsAsFile() && fifo.getSize() > 0);
    }

    // Temporaries named after Out.wav by a process that no longer exists (no pid is this
    // high), and one by this very process, which may still be writing it.
    const auto dead = folder.getChildFile (".Out~7ffffff0-0123456789abcdef.wav");
    // The name holds the process id as eight hex digits, so process 4660 gives 00001234. That is
    // how a temporary still in use is told from one left by a dead process.
    const auto live = folder.getChildFile (".Out~" + juce::String::toHexString ((juce::int64) getpid()).paddedLeft ('0', 8)
                                           + "-0123456789abcdef.wav");
    // Starts like a temporary of this target but lacks the id and the second number, so the
    // cleanup must leave it alone.
    const auto other = folder.getChildFile (".Out~notours.wav");
    for (const auto& f : { dead, live, other })
        ASSERT_TRUE (f.replaceWithText ("left behind"));
    ASSERT_TRUE (render (a, out(), { Format::wav, 100, 0, false }, {}).wasOk());
    EXPECT_FALSE (dead.exists());
    EXPECT_TRUE (live.exists());
    EXPECT_TRUE (other.exists());
}

TEST_F (AudioExport, CancelOrFailureLeavesTheTargetAsItWas)
{
    juce::AudioBuffer<float> audio (2, (int) (3 * sr));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, (float) std::sin (i * 0.05) * 0.3f);
    const auto a = steadySource ("Song.wav", audio);
    const auto target = out();
    target.getParentDirectory().createDirectory();
    // Known text instead of audio: if the target is touched at all, comparing the content shows
    // it.
    target.replaceWithText ("previous export");

    // Cancelled at once, in the second pass, and by a file system that refuses to grow.
    const std::function<bool (double)> cancels[] = {
        [] (double) { return false; },
        [] (double p) { return p < 0.96; },
    };
    for (const auto& progress : cancels)
    {
        EXPECT_EQ (render (a, target, { Format::wav, 100, 0, false }, progress).getErrorMessage(), "Cancelled");
        EXPECT_EQ (target.loadFileAsString(), "previous export");
        EXPECT_TRUE (onlyExpectedFiles ({ "Out.wav" }));
    }

    // The limit exists only inside the lambda, so it is gone before the checks below. Three
    // seconds at 120 BPM become 3.6 s at 100, about 635,000 bytes of 16-bit stereo, so the export
    // is sure to hit 200,000.
    const auto r = [&] {
        const tc::test::FileSizeLimit limit (200000);
        return render (a, target, { Format::wav, 100, 0, false }, {});
    }();
    EXPECT_EQ (r.getErrorMessage(), "Can't write " + target.getFullPathName());
    EXPECT_EQ (target.loadFileAsString(), "previous export");
    EXPECT_TRUE (onlyExpectedFiles ({ "Out.wav" }));
}
} // namespace
