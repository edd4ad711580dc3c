#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tc::livelink
{

/** Text that came from the script, fit to show: control characters (C0, DEL, C1, the
    Unicode line and paragraph separators and the direction overrides) are dropped,
    except that line breaks and tabs become spaces; the rest is trimmed and cut to
    `maxChars`, ending in "…" when cut. A peer text is only ever a value of one
    tc::tr call, never a key. Pure; any thread. */
juce::String cleanPeerText (const juce::String& text, int maxChars);

/** The same for a member of a reply: a JSON string, number or boolean in its text
    form; anything else (missing, array, object) gives the empty text. */
juce::String peerText (const juce::var& value, int maxChars);

} // namespace tc::livelink
