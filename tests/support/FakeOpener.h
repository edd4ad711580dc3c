#pragma once

#include "support/AudioFixtures.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tc::test
{

/** Stands in for the desktop's opener while it lives: a shell script, started in its place,
    that records the argument list of every call exactly (NUL-separated) and runs nothing. */
class FakeOpener
{
public:
    FakeOpener();
    ~FakeOpener();
    FakeOpener (const FakeOpener&) = delete;
    FakeOpener& operator= (const FakeOpener&) = delete;

    /** The argument lists of the calls so far, in no particular order (the openers run
        apart from the caller and from each other), once there are `count` of them or
        `timeoutMs` has passed. */
    std::vector<juce::StringArray> waitForCalls (size_t count, int timeoutMs = 10000) const;

    /** A folder of the stand-in's own, with nothing else in it. */
    juce::File scratch() const { return home.folder.getChildFile ("scratch"); }

private:
    TempFolder home;
    juce::File script, calls;
};

} // namespace tc::test
