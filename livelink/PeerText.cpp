/*
 * Makes text from the script fit to show: `peerText` lets through just the plain value types and
 * hands them to `cleanPeerText`, which filters, trims and cuts.
 */
#include "livelink/PeerText.h"

namespace tc::livelink
{
namespace
{
bool dropped (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || c == 0x200e || c == 0x200f
           || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

juce::String cleanPeerText (const juce::String& text, int maxChars)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // These lie below 0x20, so they must be tested before `dropped`, which would remove them
        // and join two words.
        if (c == '\r' || c == '\n' || c == '\t')
            out += ' ';
        else if (! dropped (c))
            out += c;
    }
    out = out.trim();
    // A limit of 0 means no cut; with 10, at most 9 characters stay before the ellipsis.
    if (maxChars > 0 && out.length() > maxChars)
        out = out.substring (0, maxChars - 1).trimEnd() + juce::String::fromUTF8 ("\xe2\x80\xa6");
    return out;
}

juce::String peerText (const juce::var& value, int maxChars)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return cleanPeerText (value.toString(), maxChars);
    return {};
}

} // namespace tc::livelink
