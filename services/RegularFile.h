#pragma once

#include <juce_core/juce_core.h>

namespace tc
{

/** True when the path names a regular file, following links: false for folders, FIFOs,
    devices, sockets and missing paths. Opening anything else can block or never end. */
bool isRegularFile (const juce::File& file);

} // namespace tc
