#pragma once

#include <juce_core/juce_core.h>

namespace tc::platform
{

/** True when the path names a regular file, following links: false for folders, FIFOs,
    devices, sockets, an empty path and missing paths. Opening anything else can block or
    never end. Any thread. */
bool isRegularFile (const juce::File& file);

} // namespace tc::platform
