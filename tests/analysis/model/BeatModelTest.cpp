/*
 * Tests the path from audio to beat logits: cutting frames into chunks, the log-mel spectrogram,
 * running an ONNX model over the chunks, and sizing its thread pool. Small model files isolate one
 * behaviour each, so the identity model's output can be compared directly with the spectrogram
 * computed here. Failures are told apart from stops by the error text, which stays empty when the
 * progress callback ends the run.
 */
#include "analysis/model/BeatModel.h"
#include "analysis/model/LogMel.h"
#include "analysis/model/ModelChunks.h"
#include "platform/Cores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>

namespace
{
const std::string modelDir = TACTORA_TEST_MODEL_DIR;

TEST (ModelChunks, StartsAndRows)
{
    using tc::detail::chunkRows;
    using tc::detail::chunkStarts;
    using V = std::vector<int64_t>;
    // Chunks hold at most 1500 rows, with 6 border rows before the first frame and 6 after the
    // last, so 1488 frames just fit in one. A longer signal gets a last chunk moved back to end at
    // the border: for 2000 frames it starts at 2000 + 6 - 1500 = 506.
    EXPECT_EQ (chunkStarts (201), V { -6 });
    EXPECT_EQ (chunkRows (-6, 201), 213);
    EXPECT_EQ (chunkStarts (1488), V { -6 });
    EXPECT_EQ (chunkStarts (1489), (V { -6, -5 }));
    EXPECT_EQ (chunkStarts (2000), (V { -6, 506 }));
    EXPECT_EQ (chunkRows (506, 2000), 1494 + 6);
    EXPECT_EQ (chunkRows (-6, 2000), 1500);
    EXPECT_EQ (chunkStarts (1), V { -6 });
    EXPECT_EQ (chunkRows (-6, 1), 13);
    // 4 s at 44.1 kHz: 88,200 samples at 22.05 kHz, 201 frames
    EXPECT_EQ (tc::detail::frameCount (88200), 201);
}

TEST (LogMel, ReflectsAroundTheEnds)
{
    using tc::detail::reflectIndex;
    EXPECT_EQ (reflectIndex (-1, 10), 1);
    EXPECT_EQ (reflectIndex (1, 10), 1);
    // The end sample is not repeated: index 10 mirrors around 9 to 8.
    EXPECT_EQ (reflectIndex (10, 10), 8);
    EXPECT_EQ (reflectIndex (-25, 10), 7); // bounced more than once: 25 -> -7 -> 7
    EXPECT_EQ (reflectIndex (-3, 1), 0);
}

TEST (LogMel, FrameCountAndShortSignals)
{
    EXPECT_TRUE (tc::detail::logMelSpectrogram ({}).empty());
    const auto one = tc::detail::logMelSpectrogram ({ 0.5f });
    ASSERT_EQ (one.size(), 128u);
    for (float v : one)
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_EQ (tc::detail::logMelSpectrogram (std::vector<float> (882, 0.0f)).size(), 3u * 128u);
}

TEST (LogMel, ToneLightsItsBand)
{
    std::vector<float> x (22050);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * (float) std::sin (2 * M_PI * 1000.0 * (double) i / 22050.0);
    const auto spec = tc::detail::logMelSpectrogram (x);
    // Frame 25 is centred on sample 25 * 441 = 11025, the middle of the signal, far from the
    // reflected ends.
    const float* row = spec.data() + 25 * 128;
    const auto loudest = std::max_element (row, row + 128) - row;
    // 1 kHz is mel 15, i.e. about (15 - 0.45) / 0.383 = 38 points in: band 37
    EXPECT_NEAR ((double) loudest, 37.0, 1.0);
}

// Decaying bursts of 200 samples, the first at 0.5 s. The sign flips on every sample, and a burst
// that runs past the end is cut off.
std::vector<float> clicks (double rate, double seconds, double interval)
{
    std::vector<float> x ((size_t) (rate * seconds), 0.0f);
    for (double t = 0.5; t < seconds; t += interval)
        for (int j = 0; j < 200; ++j)
            if (const auto i = (size_t) (t * rate) + (size_t) j; i < x.size())
                x[i] = 0.8f * (float) std::exp (-j / 40.0) * ((j % 2) ? 1.0f : -1.0f);
    return x;
}

TEST (BeatModel, IdentityMapsEveryFrameAcrossChunks)
{
    tc::BeatModel model (modelDir + "/identity.onnx");
    ASSERT_TRUE (model.loaded()) << model.error();

    // 2000 frames: two chunks starting at -6 and 506, overlapping in the middle
    const auto x = clicks (22050, 1999 * 441 / 22050.0 + 0.01, 0.37);
    const auto spec = tc::detail::logMelSpectrogram (x);
    const auto f = spec.size() / 128;
    // The extra 0.01 s keeps rounding from losing a frame: 881,779 samples / 441 is 1999.5, cut to
    // 1999, plus 1.
    ASSERT_EQ (f, 2000u);

    std::vector<double> fractions;
    const auto frames = model.run (x, 22050, [&] (double p) { fractions.push_back (p); return true; });
    ASSERT_EQ (frames.beat.size(), f);
    ASSERT_EQ (frames.downbeat.size(), f);
    for (size_t k = 0; k < f; ++k)
    {
        // The identity model hands back mel bands 0 and 1, so a row put at the wrong frame when
        // chunks are joined shows up here.
        ASSERT_EQ (frames.beat[k], spec[k * 128]) << k;
        ASSERT_EQ (frames.downbeat[k], spec[k * 128 + 1]) << k;
    }
    EXPECT_EQ (fractions, (std::vector<double> { 0.5, 1.0 }));
}

TEST (BeatModel, StopsWhenAsked)
{
    tc::BeatModel model (modelDir + "/identity.onnx");
    const auto x = clicks (22050, 40, 0.5);
    std::string failure;
    const auto frames = model.run (x, 22050, [] (double) { return false; }, &failure);
    EXPECT_TRUE (frames.beat.empty());
    EXPECT_TRUE (frames.downbeat.empty());
    // A requested stop returns no frames but is not an error; callers can tell the two apart by
    // this text.
    EXPECT_TRUE (failure.empty());
    EXPECT_TRUE (model.run ({}, 44100, nullptr).beat.empty());
}

TEST (BeatModel, BadModelFilesGiveErrors)
{
    const auto broken = juce::File::createTempFile (".onnx");
    broken.replaceWithText ("not a model");
    const std::string paths[] = { modelDir + "/nowhere.onnx", "", broken.getFullPathName().toStdString(),
                                  modelDir + "/wrong_names.onnx" };
    for (const auto& p : paths)
    {
        tc::BeatModel model (p);
        EXPECT_FALSE (model.loaded()) << p;
        EXPECT_FALSE (model.error().empty()) << p;
        EXPECT_TRUE (model.run (std::vector<float> (44100, 0.1f), 44100, nullptr).beat.empty());
    }
    // The checks above are all EXPECTs, which do not leave the test, so the temporary file is
    // deleted even when one fails.
    broken.deleteFile();
}

TEST (BeatModel, RuntimeFailuresBecomeErrorTexts)
{
    for (const auto* name : { "/short_output.onnx", "/fails_at_run.onnx" })
    {
        tc::BeatModel model (modelDir + name);
        ASSERT_TRUE (model.loaded()) << name << ": " << model.error();
        std::string failure;
        // Set by any progress call, although the callback returns true and asks for no stop.
        bool stopped = false;
        const auto frames = model.run (clicks (22050, 5, 0.5), 22050, [&] (double) { stopped = true; return true; }, &failure);
        EXPECT_TRUE (frames.beat.empty()) << name;
        EXPECT_FALSE (failure.empty()) << name;
        EXPECT_FALSE (stopped) << name; // it failed inside the first chunk, before any progress
    }
}

TEST (BeatModel, OnsetStandInPeaksOnClicks)
{
    tc::BeatModel model (modelDir + "/onset.onnx");
    ASSERT_TRUE (model.loaded()) << model.error();
    const auto x = clicks (44100, 8, 0.5);
    const auto frames = model.run (x, 44100, nullptr);
    ASSERT_EQ (frames.beat.size(), (size_t) (8 * 50 + 1));
    for (int k = 50; k < 390; ++k)
    {
        const double t = k / 50.0;
        // Distance to the nearest click. Frames are 0.02 s apart, so only the frame on the click
        // is within 0.015; at t = 1.04 the distance is 0.04, which neither branch judges.
        const bool onClick = std::abs (t - 0.5 - std::round ((t - 0.5) / 0.5) * 0.5) < 0.015;
        if (onClick)
        {
            EXPECT_GT (frames.beat[(size_t) k], 1.0f) << t;
        }
        else if (std::abs (t - 0.5 - std::round ((t - 0.5) / 0.5) * 0.5) > 0.06)
        {
            EXPECT_LT (frames.beat[(size_t) k], -3.0f) << t;
        }
    }
}
// Pins the calling thread to the first `count` processors it may use, for the scope.
class Pinned
{
public:
    explicit Pinned (int count)
    {
        sched_getaffinity (0, sizeof before, &before);
        cpu_set_t some;
        CPU_ZERO (&some);
        // Picks only from processors already allowed, as a container's mask need not start at 0.
        // With fewer than count allowed, it takes them all.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET (cpu, &before))
            {
                CPU_SET (cpu, &some);
                ++taken;
            }
        sched_setaffinity (0, sizeof some, &some);
    }
    ~Pinned() { sched_setaffinity (0, sizeof before, &before); }

private:
    cpu_set_t before;
};

// taskset -c 0 and a container's cpuset shrink the mask, not the machine: the model's
// pool must follow the mask or its threads queue on the few cores there are.
TEST (Cores, FollowTheAffinityMaskAndSizeTheModelsPool)
{
    const int all = tc::platform::usableCores();
    ASSERT_GE (all, 1);
    for (const int count : { 1, 2 })
    {
        if (count > all)
            continue;
        SCOPED_TRACE (count);
        const Pinned pinned (count);
        EXPECT_EQ (tc::platform::usableCores(), count);
        // With two processors pinned on a machine with one physical core, one thread is expected.
        // The inner max covers a reported core count of 0.
        EXPECT_EQ (tc::detail::intraOpThreads(),
                   std::min (count, std::max (1, juce::SystemStats::getNumPhysicalCpus())));
    }
    // Pinned has gone out of scope after each round, so the full mask must be back.
    EXPECT_EQ (tc::platform::usableCores(), all);
    EXPECT_LE (tc::detail::intraOpThreads(), 8);
}
} // namespace
