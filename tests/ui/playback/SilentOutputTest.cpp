// The player without a sound card: the silent output pulls it at the system clock's pace,
// and leaves it alone while a device runs.
#include "ui/playback/SilentOutput.h"

#include "support/FakeAudioDevices.h"
#include "support/Grids.h"
#include "support/TestEnvironment.h"
#include "ui/playback/Player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
TEST (SilentOutput, SamplesDue)
{
    const struct
    {
        double elapsedMs, rate;
        int samples;
    } cases[] = {
        { 10.0, 44100.0, 441 }, { 0.0, 44100.0, 0 },     { -5.0, 44100.0, 0 },  { 1000.0, 44100.0, 11025 },
        { 7.3, 48000.0, 350 },  { 10.0, 0.0, 0 },       { std::nan (""), 44100.0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::silentSamplesDue (c.elapsedMs, c.rate), c.samples) << c.elapsedMs << " ms at " << c.rate;
}

/** Ten seconds of music in memory, played by a player on a device manager. */
struct Rig
{
    Rig() : music (2, 441000), source (music, false, false)
    {
        music.clear();
        player.transport.setSource (&source);
    }
    ~Rig() { player.transport.setSource (nullptr); }

    juce::AudioBuffer<float> music;
    juce::MemoryAudioSource source;
    tc::Player player;
    juce::AudioDeviceManager manager;
};

// No device: the transport runs on the system clock, clicks and all, and a stop is seen at
// once instead of after the second a stop waits for a device.
TEST (SilentOutput, PlaysOnTheClockWithoutADevice)
{
    Rig rig;
    tc::SilentOutput silent (rig.manager, rig.player);
    EXPECT_TRUE (silent.isSilent());
    EXPECT_TRUE (silent.noticeDue());
    EXPECT_FALSE (silent.noticeDue()); // once

    rig.player.setGrid (tc::test::steadyGrid (120.0, 20, 0.1));
    std::atomic<int> clickBlocks { 0 };
    silent.listen ([&] (const juce::AudioBuffer<float>& block) {
        if (block.getMagnitude (0, 0, block.getNumSamples()) > 1e-4f)
            ++clickBlocks;
    });
    const double started = juce::Time::getMillisecondCounterHiRes();
    rig.player.play();
    juce::Thread::sleep (600);
    const double ran = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const auto stopAsked = juce::Time::getMillisecondCounterHiRes();
    rig.player.stop();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - stopAsked, 300.0); // never the second a stop waits for a device
    const double at = rig.player.position();
    EXPECT_NEAR (at, ran, 0.15);
    EXPECT_GT (clickBlocks.load(), 0); // the beats at 0.1 and 0.6 s clicked
    juce::Thread::sleep (100);
    EXPECT_EQ (rig.player.position(), at);
    silent.listen (nullptr);
}

// While a device runs, the device pulls the player (this fake one never does) and the
// silent output doesn't; once it stops, the silent output takes over.
TEST (SilentOutput, LeavesARunningDeviceAlone)
{
    tc::test::FakeSystem system;
    system.set ({ "Speakers" }, 0);
    Rig rig;
    rig.manager.addAudioDeviceType (std::make_unique<tc::test::FakeType> (system));
    ASSERT_EQ (rig.manager.initialise (0, 2, nullptr, false), "");
    ASSERT_NE (rig.manager.getCurrentAudioDevice(), nullptr);

    tc::SilentOutput silent (rig.manager, rig.player);
    EXPECT_FALSE (silent.isSilent());
    EXPECT_FALSE (silent.noticeDue());
    rig.player.play();
    juce::Thread::sleep (200);
    EXPECT_EQ (rig.player.position(), 0.0);

    rig.manager.closeAudioDevice();
    EXPECT_TRUE (silent.isSilent());
    EXPECT_TRUE (tc::test::pumpUntil ([&] { return rig.player.position() > 0.05; }, 2000));
    rig.player.stop();
}
} // namespace
