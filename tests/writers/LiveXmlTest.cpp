/*
 * Checks the number text, element lookup and name cleaning that the XML writing code relies on.
 * Numbers are compared as exact text under several locales, and small parsed trees show which
 * element a path reaches and in what order descendants are visited.
 */
#include "writers/LiveXml.h"

#include <gtest/gtest.h>

#include <clocale>

TEST (LiveXmlNum, WritesSeventeenSignificantDigitsLocaleFree)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        { 4.0, "4" },
        { 0.5, "0.5" },
        { -63072000.0, "-63072000" },
        { 123.46, "123.45999999999999" },
        { 0.1, "0.10000000000000001" },
        { -4.1333333333333333, "-4.1333333333333329" },
        { 1e-7, "9.9999999999999995e-08" },
    };
    // Whatever locale the process runs in, the decimal point stays a point.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied into a string because later setlocale calls may overwrite the buffer behind the
    // returned pointer.
    const std::string restore = previous != nullptr ? previous : "C";
    for (const char* name : { "C", "de_DE.UTF-8", "fr_FR.UTF-8" })
    {
        // A locale that isn't installed gives null and changes nothing, so it is skipped.
        if (std::setlocale (LC_NUMERIC, name) == nullptr)
            continue;
        for (const auto& c : cases)
            EXPECT_EQ (tc::num (c.value), c.text) << c.value << " in " << name;
    }
    // The locale is process-wide; left changed, it would leak into later tests.
    std::setlocale (LC_NUMERIC, restore.c_str());
}

TEST (LiveXmlFind, PathsStepThroughFirstMatchingChildIgnoringCase)
{
    auto root = juce::parseXML ("<A><B><C Value='1'/><C Value='2'/></B><b><D Value='x'/></b></A>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (tc::at (root.get(), ""), root.get());
    EXPECT_EQ (tc::at (root.get(), "b/c")->getStringAttribute ("Value"), "1");
    EXPECT_EQ (tc::at (root.get(), "B/D"), nullptr);   // the first B has no D
    EXPECT_EQ (tc::at (nullptr, "B"), nullptr);

    tc::setValue (root.get(), "B/C", "3");
    tc::setValue (root.get(), "B/X", "4");   // missing: nothing happens
    EXPECT_EQ (tc::at (root.get(), "B/C")->getStringAttribute ("Value"), "3");

    juce::StringArray order;
    // The visit is depth-first in document order and leaves out the root A.
    tc::forEachDescendant (root.get(), [&] (juce::XmlElement& e) { order.add (e.getTagName()); });
    EXPECT_EQ (order.joinIntoString (","), "B,C,C,b,D");
}

TEST (LiveXmlNames, ControlCharactersAreDropped)
{
    // The literals are split because a hex escape takes every hex digit after it: "\x01D" would be
    // one character.
    EXPECT_EQ (tc::withoutControlCharacters ("A\tB\nC\x01" "D\x7f" "E"), "ABCDE");
    EXPECT_EQ (tc::withoutControlCharacters (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe9\x9f\xb3 \xc2\x85!")), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe9\x9f\xb3 !")));
}
