#pragma once

#include <juce_core/juce_core.h>

namespace tc::json
{

/** How much JSON from outside the program may hold. */
struct Limits
{
    juce::int64 maxBytes = 1 << 20; // UTF-8 bytes of the whole text
    int maxDepth = 64;              // arrays and objects nested in one another
};

/** Parses JSON that came from outside the program (a file a user names, a server's
    answer, a peer's line). juce::JSON::parse recurses once per nesting level and
    overflows on integers of more than 18 digits, so the text is checked before it gets
    there: too big, too deep or such a number counts as not JSON. On failure `result` is
    void and the message says why, in English. Any thread. */
juce::Result parse (const juce::String& text, juce::var& result, const Limits& limits);

/** The same for raw bytes. Bytes that aren't UTF-8 are refused before they become a
    juce::String: JUCE's strings step over malformed UTF-8 by its lead bytes, reading and
    writing past their ends. */
juce::Result parse (const char* bytes, size_t size, juce::var& result, const Limits& limits);

/** The same for a file's contents; a file that is missing, not a regular file (a FIFO
    would block) or bigger than the limit is refused before it is read. */
juce::Result parseFile (const juce::File& file, juce::var& result, const Limits& limits);

} // namespace tc::json
