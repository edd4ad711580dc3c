/*
 * Runs tc::AudioOutput against a made-up audio system, with no real hardware. A test changes the
 * shared FakeSystem, whose version number tells the watcher's probe that something moved; a fresh
 * FakeType then copies the new device list, and the test pumps messages until the device manager
 * has the expected device open. The fixture clears the stored choice before each test, since the
 * choice is kept in the application's settings.
 */
#include "app/services/AudioOutput.h"

#include "app/services/Settings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
// What the system offers: the test changes it, the fake device types read it.
struct FakeSystem
{
    // Guards names and defaultIndex, which belong together; version is atomic, so the probe reads
    // it without the lock.
    std::mutex lock;
    juce::StringArray names;
    int defaultIndex = 0;
    std::atomic<int> version { 0 };
    int opens = 0; // message thread

    void set (juce::StringArray n, int d)
    {
        const std::lock_guard<std::mutex> g (lock);
        names = std::move (n);
        defaultIndex = d;
        // Raised last and still under the lock: whoever sees the new number and then scans gets
        // the new list, never the one before it.
        ++version;
    }
};

// Plays nothing: it drops the callback given to start and only keeps the state that the device
// manager asks about.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (const juce::String& deviceName, FakeSystem& s) : juce::AudioIODevice (deviceName, "Fake"), system (s) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        // Counted so that a test can tell a device left open from one closed and opened again
        // under the same name.
        ++system.opens;
        active = outputs;
        isOpenNow = true;
        // An empty string is JUCE's sign for success, so opening never fails here.
        return {};
    }
    void close() override { isOpenNow = false; }
    bool isOpen() override { return isOpenNow; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return active; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    FakeSystem& system;
    juce::BigInteger active;
    bool isOpenNow = false, playing = false;
};

// Scans once per instance, like the system's own type, so the watcher must bring fresh ones.
class FakeType : public juce::AudioIODeviceType
{
public:
    explicit FakeType (FakeSystem& s) : juce::AudioIODeviceType ("Fake"), system (s) {}

    void scanForDevices() override
    {
        if (scanned)
            return;
        scanned = true;
        // Names and default index are copied under one lock, so they come from the same set call.
        const std::lock_guard<std::mutex> g (system.lock);
        names = system.names;
        defaultIndex = system.defaultIndex;
    }
    juce::StringArray getDeviceNames (bool input) const override { return input ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool input) const override { return input ? -1 : defaultIndex; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool input) const override
    {
        return input || d == nullptr ? -1 : names.indexOf (d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The caller owns the returned device. A name missing from this instance's scan gives null, so
    // an unplugged device can't be opened.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return names.contains (output) ? new FakeDevice (output, system) : nullptr;
    }

private:
    FakeSystem& system;
    bool scanned = false;
    juce::StringArray names;
    int defaultIndex = 0;
};

class AudioOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        juce::MessageManager::getInstance();
        // The tests share the application's settings, and several of them store a choice; one left
        // over would decide which device the next test opens.
        tc::appSettings().removeValue ("audioOutput");
        system.set ({ "Speakers", "Headphones", "USB" }, 0);
        manager.addAudioDeviceType (std::make_unique<FakeType> (system));
        // No inputs, two outputs, no saved state. JUCE returns an empty string when this succeeds.
        ASSERT_EQ (manager.initialise (0, 2, nullptr, false), "");
    }

    // Called by each test instead of in SetUp, so that a test can store a setting first, as the
    // one with the untrimmed name does. The lambdas capture the fixture, so the result must not
    // outlive it.
    std::unique_ptr<tc::AudioOutput> makeOutput()
    {
        tc::platform::OutputWatcher::Options o;
        o.intervalMs = 10;
        // The text changes with every set call, even when the names stay the same and only the
        // default moves.
        o.probe = [this] { return juce::String (system.version.load()); };
        o.makeType = [this] (const juce::String&) { return std::make_unique<FakeType> (system); };
        return std::make_unique<tc::AudioOutput> (manager, o);
    }

    juce::String openName() const
    {
        auto* d = manager.getCurrentAudioDevice();
        return d != nullptr ? d->getName() : juce::String();
    }

    // The switch comes some time after set returns, so this keeps pumping messages for up to 3
    // seconds; false means the device never opened.
    bool becomes (const juce::String& name) { return tc::test::pumpUntil ([&] { return openName() == name; }, 3000); }

    // Declared before the manager, and so destroyed after it: the manager's device types and
    // devices hold references to it.
    FakeSystem system;
    juce::AudioDeviceManager manager;
};

TEST_F (AudioOutputTest, FollowsTheSystemDefault)
{
    auto output = makeOutput();
    EXPECT_EQ (openName(), "Speakers");
    system.set ({ "Speakers", "Headphones", "USB" }, 1);
    EXPECT_TRUE (becomes ("Headphones"));
    system.set ({ "Speakers", "Headphones", "USB" }, 2);
    EXPECT_TRUE (becomes ("USB"));
}

TEST_F (AudioOutputTest, AChosenDeviceStaysWhenTheDefaultMoves)
{
    auto output = makeOutput();
    output->choose ("USB");
    EXPECT_EQ (openName(), "USB");
    // Reads through a second store made on the settings file, so the choice must have been written
    // out, not just kept in memory.
    EXPECT_EQ (tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue ("audioOutput"), "USB");

    system.set ({ "Speakers", "Headphones", "USB" }, 1);
    // The condition is never true, so this simply pumps for 300 ms, many times the 10 ms interval,
    // to give a wrong switch time to happen.
    tc::test::pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (openName(), "USB");
}

TEST_F (AudioOutputTest, UnplugGoesToTheDefaultAndReplugComesBack)
{
    auto output = makeOutput();
    output->choose ("USB");
    ASSERT_EQ (openName(), "USB");

    // The default is the second name, so landing on Headphones shows that the default index was
    // followed and not just the first device taken.
    system.set ({ "Speakers", "Headphones" }, 1);
    EXPECT_TRUE (becomes ("Headphones"));
    EXPECT_EQ (output->chosen, "USB");
    EXPECT_EQ (tc::appSettings().getValue ("audioOutput"), "USB");

    // Headphones is still the default here, so only the remembered choice can bring USB back.
    system.set ({ "Speakers", "Headphones", "USB" }, 1);
    EXPECT_TRUE (becomes ("USB"));
}

TEST_F (AudioOutputTest, ChoosingTheOpenDeviceDoesNotReopenIt)
{
    auto output = makeOutput();
    ASSERT_EQ (openName(), "Speakers");

    struct Counter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter;
    // The listener is called from the message loop, not inside choose, hence the pumping below
    // before the count is read.
    output->addChangeListener (&counter);

    const auto opensBefore = system.opens;
    output->choose ("Speakers");
    EXPECT_TRUE (tc::test::pumpUntil ([&] { return counter.count > 0; }, 2000));
    EXPECT_EQ (system.opens, opensBefore);
    EXPECT_EQ (tc::appSettings().getValue ("audioOutput"), "Speakers");
    output->removeChangeListener (&counter);
}

TEST_F (AudioOutputTest, AStoredNameIsTrimmed)
{
    // Has to be stored before makeOutput, as the checks follow directly, with no further call to
    // choose.
    tc::appSettings().setValue ("audioOutput", "  Headphones ");
    auto output = makeOutput();
    EXPECT_EQ (output->chosen, "Headphones");
    EXPECT_EQ (openName(), "Headphones");
}

TEST (AudioOutputTarget, ChoosesTheChosenThenTheDefault)
{
    const juce::StringArray names { "A", "B" };
    struct Case
    {
        const char* chosen;
        int defaultIndex;
        const char* expected;
    };
    // Names match by exact case: "a" isn't "A", so default index 1 gives "B". The unknown "C"
    // falls back to index 0, "A". An index outside the list, 5 or -1, gives an empty name.
    const Case cases[] = {
        { "", 1, "B" }, { "A", 1, "A" }, { "a", 1, "B" }, { "C", 0, "A" }, { "", 5, "" }, { "", -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::app::detail::outputTarget (c.chosen, names, c.defaultIndex), c.expected) << c.chosen << c.defaultIndex;
}
} // namespace
