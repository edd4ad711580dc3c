#pragma once

#include <juce_core/juce_core.h>

namespace tc::platform
{

/** Makes a write to a closed socket or pipe fail with an error instead of ending the
    process (JUCE's socket writes don't ask for that themselves). Call once at start-up,
    before any socket or thread is made; it holds for the whole process. Programs the
    process starts through the opener get the default behaviour back. Fails only when the
    system refuses the change. */
juce::Result ignoreBrokenPipes();

} // namespace tc::platform
