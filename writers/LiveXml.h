#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tc
{

/** The element at a "/"-separated path of tags below an element, taking the first child
    whose tag matches (ignoring case) at each step. An empty path gives the element itself;
    nullptr when a step finds nothing or the element is null. */
juce::XmlElement* at (juce::XmlElement* element, juce::StringRef path);

/** Sets the attribute Value of the element at path; does nothing when it is missing. */
void setValue (juce::XmlElement* element, juce::StringRef path, const juce::String& text);

/** Calls f on every descendant in document order (a child, its descendants, then the next
    child); not on the element itself. f must not add or remove elements. */
void forEachDescendant (juce::XmlElement* element, const std::function<void (juce::XmlElement&)>& f);

/** A real number as C's "%.17g" writes it, without the C locale: 4 is "4", 0.5 is "0.5",
    123.46 is "123.45999999999999". Callers pass finite values only. */
juce::String num (double value);

/** A name fit for an XML attribute: control characters, which XML 1.0 cannot hold, are
    dropped. */
juce::String withoutControlCharacters (const juce::String& text);

} // namespace tc
