/*
 * Runs an AudioOutput on a JUCE device manager whose devices come from a fake system, and checks
 * which device ends up open. Tests change the fake's device list and default index, then pump the
 * message loop until the manager reports the expected name. The same fake stands behind the
 * manager's device type and the watcher's probe. The rule that picks the target is also checked
 * alone, with plain names and no devices.
 */
#include "services/AudioOutput.h"

#include "services/Settings.h"
#include "support/FakeAudioDevices.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::FakeSystem;
using tc::test::FakeType;

class AudioOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        juce::MessageManager::getInstance();
        // The settings outlive one test, so a name left by an earlier one would be taken up as the
        // chosen device.
        tc::appSettings().removeValue ("audioOutput");
        system.set ({ "Speakers", "Headphones", "USB" }, 0);
        manager.addAudioDeviceType (std::make_unique<FakeType> (system));
        ASSERT_EQ (manager.initialise (0, 2, nullptr, false), "");
    }

    std::unique_ptr<tc::AudioOutput> makeOutput()
    {
        tc::platform::OutputWatcher::Options o;
        o.intervalMs = 10;
        o.probe = [this] { return juce::String (system.version.load()); };
        o.makeType = [this] (const juce::String&) { return std::make_unique<FakeType> (system); };
        return std::make_unique<tc::AudioOutput> (manager, o);
    }

    juce::String openName() const
    {
        auto* d = manager.getCurrentAudioDevice();
        return d != nullptr ? d->getName() : juce::String();
    }

    bool becomes (const juce::String& name) { return tc::test::pumpUntil ([&] { return openName() == name; }, 3000); }

    // Declared before the manager so that it is destroyed after it: the manager owns a FakeType
    // built on this system.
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
    // A second store reads the file itself, so the choice must already be on disk and not just in
    // memory.
    EXPECT_EQ (tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue ("audioOutput"), "USB");

    system.set ({ "Speakers", "Headphones", "USB" }, 1);
    // The condition is never true, so this pumps for the full 300 ms, many 10 ms watcher
    // intervals, and gives a wrong switch time to happen.
    tc::test::pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (openName(), "USB");
}

TEST_F (AudioOutputTest, UnplugGoesToTheDefaultAndReplugComesBack)
{
    auto output = makeOutput();
    output->choose ("USB");
    ASSERT_EQ (openName(), "USB");

    system.set ({ "Speakers", "Headphones" }, 1);
    EXPECT_TRUE (becomes ("Headphones"));
    EXPECT_EQ (output->chosen, "USB");
    EXPECT_EQ (tc::appSettings().getValue ("audioOutput"), "USB");

    // The default is still Headphones, so it takes the remembered choice to bring USB back.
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
    // The counter is declared after the output and dies first, so it has to be removed before the
    // test ends.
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
    // "a" does not match "A", so index 1 gives "B". Indexes 5 and -1 lie outside the two names and
    // give an empty target.
    const Case cases[] = {
        { "", 1, "B" }, { "A", 1, "A" }, { "a", 1, "B" }, { "C", 0, "A" }, { "", 5, "" }, { "", -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::app::detail::outputTarget (c.chosen, names, c.defaultIndex), c.expected) << c.chosen << c.defaultIndex;
}
} // namespace
