// The committed default beat model: its tensor contract, and a groove made at test time
// with MMA and FluidSynth (as the model's training material was) comes out right.
#include "analysis/audio/AudioFormats.h"
#include "analysis/model/BeatModel.h"
#include "analysis/model/LogMel.h"
#include "analysis/tracking/TrackingPrimitives.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
const std::string ownModel = std::string (TACTORA_SOURCE_DIR) + "/resources/models/tactora_beats.onnx";

TEST (OwnBeatModel, HonoursTheTensorContract)
{
    tc::BeatModel model (ownModel);
    ASSERT_TRUE (model.loaded()) << model.error();
    EXPECT_LE (juce::File (ownModel).getSize(), 5 * 1024 * 1024);

    // Lengths around the chunk edges: one chunk, exactly full, and two chunks.
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int frames : { 1, 201, 1488, 1489, 2000 })
    {
        std::vector<float> x ((size_t) (frames - 1) * 441 + 7);
        for (auto& v : x)
            v = noise (rng);
        std::string failure;
        const auto out = model.run (x, 22050.0, nullptr, &failure);
        ASSERT_EQ ((int) out.beat.size(), frames) << failure;
        ASSERT_EQ ((int) out.downbeat.size(), frames);
        for (size_t i = 0; i < out.beat.size(); ++i)
        {
            // Every frame is filled by some chunk, never left at the -1000 start value.
            ASSERT_TRUE (std::isfinite (out.beat[i]) && out.beat[i] > -500.0f) << frames << " " << i;
            ASSERT_TRUE (std::isfinite (out.downbeat[i]) && out.downbeat[i] > -500.0f) << frames << " " << i;
        }
    }
}

int run (const juce::String& command)
{
    return std::system (command.toRawUTF8());
}

// A 4/4 pop groove at 128 BPM, 24 bars, rendered at 44.1 kHz so the resampler is in the path.
std::vector<float> renderGroove (const juce::File& dir, double& rate)
{
    juce::String song = "RndSeed 7\nTempo 128\nGroove 8Beat\n";
    const char* chords[] = { "C", "Am", "F", "G" };
    for (int bar = 1; bar <= 24; ++bar)
        song << bar << " " << chords[(bar - 1) % 4] << "\n";
    const auto mma = dir.getChildFile ("groove.mma"), mid = dir.getChildFile ("groove.mid"),
               wav = dir.getChildFile ("groove.wav");
    mma.replaceWithText (song);
    if (run ("mma " + mma.getFullPathName().quoted() + " -f " + mid.getFullPathName().quoted() + " >/dev/null 2>&1") != 0
        || run ("fluidsynth -ni -q -r 44100 -F " + wav.getFullPathName().quoted()
                + " /usr/share/sounds/sf2/FluidR3_GM.sf2 " + mid.getFullPathName().quoted() + " >/dev/null 2>&1") != 0)
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (wav));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    const int n = (int) reader->lengthInSamples, channels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer (channels, n);
    reader->read (&buffer, 0, n, 0, true, true);
    std::vector<float> mono ((size_t) n, 0.0f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            mono[(size_t) i] += buffer.getSample (c, i) / (float) channels;
    return mono;
}

TEST (OwnBeatModel, GrooveAt128InFour)
{
    const tc::test::TempFolder temp;
    const auto& dir = temp.folder;
    double rate = 0;
    const auto mono = renderGroove (dir, rate);
    ASSERT_FALSE (mono.empty()) << "mma and fluidsynth with fluid-soundfont-gm are needed (tools/deps.sh)";

    tc::BeatModel model (ownModel);
    ASSERT_TRUE (model.loaded()) << model.error();
    const auto frames = model.run (mono, rate, nullptr);
    ASSERT_FALSE (frames.beat.empty());

    // 24 bars of 4 beats. The groove stops in the last bar and its chord rings on: judged
    // is everything up to the last bar's downbeat (beat 92).
    const double period = 60.0 / 128.0, end = 92 * period + 0.1;
    const auto within = [end] (std::vector<double> times) {
        times.erase (std::remove_if (times.begin(), times.end(), [end] (double t) { return t > end; }), times.end());
        return times;
    };
    const auto beats = within (tc::detail::pickPeaks (frames.beat));
    const auto downbeats = within (tc::detail::pickPeaks (frames.downbeat));
    ASSERT_GE (beats.size(), 91u);
    EXPECT_LE (beats.size(), 93u);
    EXPECT_NEAR (tc::beatsTempo (beats, 0), 128.0, 1.0);
    EXPECT_NEAR (beats.front(), 0.0, 0.07);

    // Every downbeat sits on a beat whose index from the first beat is a multiple of 4.
    ASSERT_GE (downbeats.size(), 22u);
    EXPECT_LE (downbeats.size(), 24u);
    for (double d : downbeats)
    {
        const double index = (d - beats.front()) / period;
        EXPECT_NEAR (index / 4.0, std::round (index / 4.0), 0.07 / (4.0 * period)) << "downbeat at " << d;
    }
}
} // namespace
