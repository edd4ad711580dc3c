// The message queue exists before any test starts a worker: JUCE drops a message posted
// while there is no MessageManager, so a job that ended before the test first pumped the
// loop would never say so.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
struct MessageThread : ::testing::Environment
{
    void SetUp() override { juce::MessageManager::getInstance(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new MessageThread);
} // namespace
