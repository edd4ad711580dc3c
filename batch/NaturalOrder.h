#pragma once

#include <juce_core/juce_core.h>

namespace tc::batch
{

/** The folder order of two names: case ignored, numbers by value (Track 2 before
    Track 10), runs of white space as one blank, punctuation before digits before letters.
    Negative, 0 or positive. Unlike juce::String::compareNatural it is a strict weak order
    (names are compared as sequences of tokens that are themselves totally ordered), so it
    is safe for std::sort; names equal under it (two spellings differing only in case) are
    for the caller to order. Pure; any thread. */
int compareNames (const juce::String& a, const juce::String& b) noexcept;

} // namespace tc::batch
