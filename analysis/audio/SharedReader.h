#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace tc
{

/** `count` readers of one opened reader, for users on different threads (the player's
    read-ahead and a marker's snap): each reads the same file under one shared lock, so
    the file is opened, and a compressed one decoded to count its length, only once. Each
    has the reader's rate, length, channels, sample type and metadata, and they may be
    destroyed in any order on any thread; the reader goes with the last of them. Empty for
    a null reader. */
std::vector<std::unique_ptr<juce::AudioFormatReader>> shareReader (std::unique_ptr<juce::AudioFormatReader> reader,
                                                                    int count);

} // namespace tc
