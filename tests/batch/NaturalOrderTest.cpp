#include "batch/NaturalOrder.h"

#include <gtest/gtest.h>

#include <vector>

using tc::batch::compareNames;

TEST (NaturalOrder, OrdersNamesAsPeopleRead)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign; // of compareNames (a, b)
    };
    const Case cases[] = {
        { "Track 2.wav", "Track 10.wav", -1 },  // numbers by value
        { "Track 9.wav", "track 10.wav", -1 },
        { "A.wav", "b.wav", -1 },               // case ignored
        { "a.wav", "B.wav", -1 },
        { "Song.wav", "song.wav", 0 },          // equal: the caller orders them
        { "Track", "Track 1", -1 },             // a leading part first
        { "01.wav", "1.wav", -1 },              // same value: more leading zeros first
        { "010.wav", "9.wav", 1 },              // a leading zero doesn't make 10 smaller than 9
        { "a  b.wav", "a b.wav", 0 },           // a run of blanks is one blank
        { "a b.wav", "ab.wav", -1 },            // punctuation and blanks before letters
        { "_x.wav", "1.wav", -1 },              // punctuation before digits
        { "9.wav", "a.wav", -1 },               // digits before letters
        { "z.wav", "\xc3\xa9.wav", -1 },        // letters beyond ASCII after ASCII letters
        { "99999999999999999999999.wav", "100000000000000000000000.wav", -1 }, // longer than any integer type
    };
    for (const auto& c : cases)
    {
        const auto a = juce::String::fromUTF8 (c.a), b = juce::String::fromUTF8 (c.b);
        EXPECT_EQ ((compareNames (a, b) > 0) - (compareNames (a, b) < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ ((compareNames (b, a) > 0) - (compareNames (b, a) < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

// std::sort needs a strict weak order: irreflexive, transitive, and with "neither is
// smaller" transitive too. These names mix what breaks looser comparisons: leading
// zeros, blanks, punctuation, case and digits against letters.
TEST (NaturalOrder, IsAStrictWeakOrder)
{
    const char* names[] = { "1",    "01",   "001",  "010",  "10",   "9",    "a",    "A",    "a1",  "a01", "a 1",
                            "a  1", "a_1",  "a-1",  "a.1",  "ab",   "a b",  "AB",   "b",    "_",   " a",  "a ",
                            "",     "x9y",  "x10y", "x09y", "x9 y", "x9Y",  "track 2", "Track 10", "tráck", "z" };
    std::vector<juce::String> s;
    for (auto* n : names)
        s.push_back (juce::String::fromUTF8 (n));

    const auto less = [] (const juce::String& a, const juce::String& b) { return compareNames (a, b) < 0; };
    const auto same = [&] (const juce::String& a, const juce::String& b) { return ! less (a, b) && ! less (b, a); };
    for (const auto& a : s)
    {
        EXPECT_FALSE (less (a, a)) << a;
        for (const auto& b : s)
            for (const auto& c : s)
            {
                if (less (a, b) && less (b, c))
                {
                    EXPECT_TRUE (less (a, c)) << a << " < " << b << " < " << c;
                }
                if (same (a, b) && same (b, c))
                {
                    EXPECT_TRUE (same (a, c)) << a << " ~ " << b << " ~ " << c;
                }
            }
    }
}
