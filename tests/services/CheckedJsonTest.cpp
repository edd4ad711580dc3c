/*
 * Feeds text, raw bytes and files to the checked JSON parser and looks at both the returned result
 * and the output variable. One small pair of limits serves all the tests, which keeps the cases on
 * either side of a limit short. A refusal has to be reported as an error, and the text and file
 * tests also require that it leaves the output void.
 */
#include "services/CheckedJson.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Puts all the openers before all the closers, so a depth of 3 gives [[[]]].
juce::String nested (int depth, const char* open = "[", const char* close = "]")
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}

// The first number bounds the size: the text with 5000 x's is 5004 characters long and is refused.
// The second bounds the nesting: 8 levels pass and 9 do not.
const tc::json::Limits limits { 4096, 8 };
} // namespace

// JUCE's parser recurses per level and overflows on long integers: what would crash it, or
// makes it compute nonsense, is not JSON before it gets there.
TEST (CheckedJson, RefusesWhatTheParserCannotTakeAndParsesTheRest)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool ok;
    };
    const Case cases[] = {
        { "an object", "{\"a\": [1, 2.5, -3e2], \"b\": {\"c\": \"x\"}}", true },
        { "as deep as allowed", nested (8), true },
        { "one level deeper", nested (9), false },
        { "75,000 levels", nested (75000), false },
        { "deep objects", nested (9, "{\"a\":", "}"), false },
        { "brackets inside strings don't count", "[\"" + nested (20) + "\", '[[[[[[[[[[']", true },
        { "an escaped quote keeps the string open", "[\"\\\"[[[[[[[[[[\"]", true },
        { "bigger than allowed", "[\"" + juce::String::repeatedString ("x", 5000) + "\"]", false },
        { "18 integer digits", "[123456789012345678]", true },
        { "19 integer digits overflow JUCE's int64", "[1234567890123456789]", false },
        { "leading zeros don't count", "[00000000000000000000012]", true },
        { "a long fraction is fine", "[0.12345678901234567890123]", true },
        { "a long integer part with a fraction", "[-12345678901234567890.5]", false },
        { "an exponent of 9 digits", "[1e-123456789]", true },
        { "an exponent of 10 digits", "[1e1234567890]", false },
        { "a minus without digits, which JUCE takes for a digit", "[-'x']", false },
        { "a minus and digits", "[-0.5, -12]", true },
        { "malformed", "[1, 2", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
    {
        // Starts as a number, so finding it void after a refusal shows that parse cleared it.
        juce::var v = 1;
        const auto result = tc::json::parse (c.text, v, limits);
        EXPECT_EQ (result.wasOk(), c.ok) << c.what << ": " << result.getErrorMessage();
        if (! c.ok)
        {
            EXPECT_TRUE (v.isVoid()) << c.what;
            EXPECT_TRUE (result.getErrorMessage().startsWith ("not JSON")) << c.what;
        }
    }
}

// Malformed UTF-8 never becomes a juce::String: JUCE's strings overrun on it.
TEST (CheckedJson, BytesThatArentUtf8AreNotJson)
{
    juce::var v;
    // In the first text 0xe9 opens a multi-byte sequence but a quote follows; the second ends
    // right after the lead byte 0xf0; 0xff cannot occur in UTF-8 at all.
    for (const std::string& bytes : { std::string ("[\"caf\xe9\"]"), std::string ("[\"x\"]\xf0"), std::string ("\xff") })
        EXPECT_EQ (tc::json::parse (bytes.data(), bytes.size(), v, limits).getErrorMessage(), "not JSON: not UTF-8 text");
    const std::string good = "[\"caf\xc3\xa9\"]";
    ASSERT_TRUE (tc::json::parse (good.data(), good.size(), v, limits).wasOk());
    EXPECT_EQ (v[0].toString(), juce::String::fromUTF8 ("caf\xc3\xa9"));
}

TEST (CheckedJson, FilesAreCheckedBeforeTheyAreRead)
{
    tc::test::TempFolder temp;
    temp.file ("ok.json").replaceWithText ("{\"a\": 1}");
    temp.file ("big.json").replaceWithText ("[\"" + juce::String::repeatedString ("x", 5000) + "\"]");
    temp.file ("folder.json").createDirectory();
    // Written as 8 raw bytes, because replaceWithText would encode the text as UTF-8 and lose the
    // bad byte.
    temp.file ("latin1.json").replaceWithData ("[\"caf\xe9\"]", 8);
    ASSERT_EQ (mkfifo (temp.file ("fifo.json").getFullPathName().toRawUTF8(), 0600), 0);

    // Shared by all the files: it still holds the object from ok.json when big.json is refused, so
    // the void check there shows that a failure clears it.
    juce::var v;
    EXPECT_TRUE (tc::json::parseFile (temp.file ("ok.json"), v, limits).wasOk());
    EXPECT_EQ ((int) v["a"], 1);

    // A FIFO would block the read until someone writes to it.
    for (const char* bad : { "big.json", "folder.json", "fifo.json", "missing.json", "latin1.json" })
    {
        EXPECT_TRUE (tc::json::parseFile (temp.file (bad), v, limits).failed()) << bad;
        EXPECT_TRUE (v.isVoid()) << bad;
    }
}
