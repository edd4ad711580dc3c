#include "services/CheckedJson.h"

#include <filesystem>

namespace tc::json
{
namespace
{
// juce::JSON accumulates a number's integer digits, and an exponent's, in plain integers
// before it looks further: more significant digits than these overflow.
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 9;

bool isDigit (char c) { return c >= '0' && c <= '9'; }

/** Significant digits of the run starting at i (leading zeros don't count); i ends after it. */
int digitRun (const char* s, size_t size, size_t& i)
{
    int significant = 0;
    for (; i < size && isDigit (s[i]); ++i)
        if (significant > 0 || s[i] != '0')
            ++significant;
    return significant;
}

/** Why the text can't go to juce::JSON::parse; empty when it can. The scan is a superset
    of what the parser accepts: brackets count wherever the parser could see them. */
juce::String problemOf (const char* s, size_t size, const Limits& limits)
{
    if ((juce::int64) size > limits.maxBytes)
        return "more than " + juce::String (limits.maxBytes) + " bytes";
    // JUCE's string code steps over malformed UTF-8 by its lead byte, past the end.
    if (! juce::CharPointer_UTF8::isValidString (s, (int) size))
        return "not UTF-8 text";

    int depth = 0;
    for (size_t i = 0; i < size;)
    {
        const char c = s[i];
        if (c == '"' || c == '\'')
        {
            // The parser takes both quotes; a backslash escapes whatever follows it.
            for (++i; i < size && s[i] != c; ++i)
                if (s[i] == '\\')
                    ++i;
            ++i;
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > limits.maxDepth)
                return "nested deeper than " + juce::String (limits.maxDepth) + " levels";
            ++i;
        }
        else if (c == '}' || c == ']')
        {
            depth = std::max (0, depth - 1);
            ++i;
        }
        else if (c == '-' || isDigit (c))
        {
            // The parser takes whatever follows a minus for the first digit.
            if (c == '-' && (++i == size || ! isDigit (s[i])))
                return "a malformed number";
            bool tooLong = digitRun (s, size, i) > maxIntegerDigits;
            if (i < size && s[i] == '.')
            {
                ++i;
                digitRun (s, size, i);
            }
            if (i < size && (s[i] == 'e' || s[i] == 'E'))
            {
                ++i;
                if (i < size && (s[i] == '+' || s[i] == '-'))
                    ++i;
                tooLong = tooLong || digitRun (s, size, i) > maxExponentDigits;
            }
            if (tooLong)
                return "a number with too many digits";
        }
        else
        {
            ++i;
        }
    }
    return {};
}
} // namespace

juce::Result parse (const juce::String& text, juce::var& result, const Limits& limits)
{
    result = juce::var();
    const auto* raw = text.toRawUTF8();
    if (const auto problem = problemOf (raw, text.getNumBytesAsUTF8(), limits); problem.isNotEmpty())
        return juce::Result::fail ("not JSON: " + problem);

    // JUCE takes nothing at all for a valid, empty document.
    if (text.trim().isEmpty())
        return juce::Result::fail ("not JSON: empty");

    juce::var parsed;
    const auto parsedOk = juce::JSON::parse (text, parsed);
    if (parsedOk.failed())
        return juce::Result::fail ("not JSON: " + parsedOk.getErrorMessage());
    result = std::move (parsed);
    return juce::Result::ok();
}

juce::Result parse (const char* bytes, size_t size, juce::var& result, const Limits& limits)
{
    result = juce::var();
    if ((juce::int64) size > limits.maxBytes)
        return juce::Result::fail ("not JSON: more than " + juce::String (limits.maxBytes) + " bytes");
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return juce::Result::fail ("not JSON: not UTF-8 text");
    return parse (juce::String::fromUTF8 (bytes, (int) size), result, limits);
}

juce::Result parseFile (const juce::File& file, juce::var& result, const Limits& limits)
{
    result = juce::var();
    std::error_code ec;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), ec);
    if (ec || ! std::filesystem::exists (status))
        return juce::Result::fail ("no file " + file.getFullPathName());
    if (! std::filesystem::is_regular_file (status))
        return juce::Result::fail (file.getFullPathName() + " is not a regular file");
    if (file.getSize() > limits.maxBytes)
        return juce::Result::fail ("not JSON: more than " + juce::String (limits.maxBytes) + " bytes");

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return juce::Result::fail ("can't read " + file.getFullPathName());
    return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), result, limits);
}

} // namespace tc::json
