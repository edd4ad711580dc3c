/*
 * Walks a Live Set's XML tree by tag path and prepares numbers and names as attribute text. Edits
 * go through the same path lookup as reads, so a path that leads nowhere leaves the tree
 * unchanged.
 */
#include "writers/LiveXml.h"

#include "text/LocaleFreeNumbers.h"

namespace tc
{

juce::XmlElement* at (juce::XmlElement* element, juce::StringRef path)
{
    if (element == nullptr)
        return nullptr;
    for (const auto& part : juce::StringArray::fromTokens (juce::String (path), "/", {}))
    {
        // Leading, trailing or doubled slashes count for nothing: "A//B" walks like "A/B".
        if (part.isEmpty())
            continue;
        juce::XmlElement* found = nullptr;
        for (auto* child : element->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (part))
            {
                // The first match is final: "A/B" fails when the first A has no B, even if a later
                // A has one.
                found = child;
                break;
            }
        if (found == nullptr)
            return nullptr;
        element = found;
    }
    return element;
}

void setValue (juce::XmlElement* element, juce::StringRef path, const juce::String& text)
{
    if (auto* target = at (element, path))
        target->setAttribute ("Value", text);
}

void forEachDescendant (juce::XmlElement* element, const std::function<void (juce::XmlElement&)>& f)
{
    if (element == nullptr)
        return;
    for (auto* child : element->getChildIterator())
    {
        f (*child);
        forEachDescendant (child, f);
    }
}

juce::String num (double value)
{
    return seventeenDigitText (value);
}

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // Reads whole code points, so a UTF-8 continuation byte such as 0x80 is not mistaken for a
        // control character.
        const auto c = p.getAndAdvance();
        // Tabs and line breaks go too; 0xa0 is kept.
        if (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0))
            out += juce::String::charToString (c);
    }
    return out;
}

} // namespace tc

