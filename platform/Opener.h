#pragma once

#include <juce_core/juce_core.h>

namespace tc::platform
{

/** Hands an https:// address to the desktop's opener (the user's browser). Only plain
    https addresses pass: "https://" with a host, no white space or control characters,
    at most 8192 characters; anything else fails without starting anything. The address
    reaches the opener as one argument, never through a shell. Returns once the opener is
    started; what the browser then does is not followed. Failure: a translated text naming
    the address. Any thread. */
juce::Result openAddress (const juce::String& address);

/** Shows a file or folder in the file manager: an existing folder is opened itself, an
    existing file (or anything else that exists) by its folder; the folder's absolute path
    reaches the opener as one argument, never through a shell. Returns once the opener is
    started. Failure: a translated text naming the path, when it doesn't exist or the
    opener could not be started. Any thread. */
juce::Result revealFile (const juce::File& file);

namespace detail
{
/** Starts `program` (a path, or a name looked up on PATH) in place of the desktop's opener,
    with the same single argument; an empty text restores the desktop's own. For tests. */
void setOpenerForTesting (const juce::String& program);
} // namespace detail

} // namespace tc::platform
