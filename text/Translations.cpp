/*
 * Finds interface texts by their English key and fills in their values. The tr forms that take a C
 * string convert the key and call the juce::String forms, which use lookUp and, when values are
 * given, substitute. The language is one atomic number, and the two maps are filled from the
 * translation rows on first use. translateJuceTexts goes through tr as well, so JUCE's components
 * draw on the same table.
 */
#include "text/Translations.h"

#include "text/TranslationTable.h"

#include <array>
#include <atomic>
#include <map>

namespace tc
{
namespace
{
std::atomic<int> current { 0 };

using Values = std::array<juce::String, 3>;

// Built on first use in another language; read-only afterwards, so lookups need no lock.
const std::map<juce::String, Values>& table()
{
    static const std::map<juce::String, Values> t = []
    {
        std::map<juce::String, Values> m;
        // The order of the three cells must match languages 1, 2 and 3, since lookUp uses language
        // - 1 as the index. If a key occurs twice, the later row wins.
        for (const auto& row : app::detail::translationRows())
            m[juce::String::fromUTF8 (row.key)] = { juce::String::fromUTF8 (row.spanish),
                                                    juce::String::fromUTF8 (row.chinese),
                                                    juce::String::fromUTF8 (row.japanese) };
        return m;
    }();
    return t;
}

// The few keys whose English wording is replaced on this platform; kept apart so that
// English lookups stay cheap and never build the whole table.
const std::map<juce::String, juce::String>& englishWording()
{
    static const std::map<juce::String, juce::String> t = []
    {
        std::map<juce::String, juce::String> m;
        for (const auto& row : app::detail::translationRows())
            if (row.english != nullptr)
                m[juce::String::fromUTF8 (row.key)] = juce::String::fromUTF8 (row.english);
        return m;
    }();
    return t;
}

juce::String lookUp (const juce::String& key)
{
    // Read once, so that a change on another thread can't fall between the range check and the
    // index.
    const auto language = current.load();

    if (language < 1 || language > 3)
    {
        const auto& english = englishWording();
        const auto it = english.find (key);
        return it != english.end() ? it->second : key;
    }

    const auto& t = table();
    const auto it = t.find (key);
    return it != t.end() ? it->second[(size_t) (language - 1)] : key;
}

// One pass over the text: a value is never scanned again, so a "%2" inside the first
// value stays as the user wrote it.
juce::String substitute (const juce::String& text, std::initializer_list<const juce::String*> values)
{
    const auto count = (int) values.size();
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());

    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        // At the end of the text this is the terminating 0, which matches no placeholder.
        const auto next = *p;

        // With two values "%1" and "%2" match and "%3" stays as written. Only one digit is read,
        // so "%12" gives the first value followed by a 2.
        if (c == '%' && next >= '1' && next < (juce::juce_wchar) ('1' + count))
        {
            out += *(values.begin()[next - '1']);
            ++p;
        }
        else
        {
            out += juce::String::charToString (c);
        }
    }
    return out;
}

// juce::String's constructor from a plain C string expects ASCII, so keys go through fromUTF8.
juce::String keyText (const char* key)
{
    return key == nullptr ? juce::String() : juce::String::fromUTF8 (key);
}
} // namespace

int currentLanguage() noexcept { return current.load(); }

// Stores the number unchecked; the range is tested where it is used, and currentLanguage returns
// it as it was set.
void setCurrentLanguage (int language) noexcept { current.store (language); }

void translateJuceTexts()
{
    // These have to match JUCE's own texts letter for letter, or its lookup misses them. JUCE puts
    // the file's name in place of FLNM, so a translation must keep that word.
    static const char* const juceKeys[] = { "Open", "Cancel", "Save", "Choose", "file:", "Go up to parent directory",
                                            "Home folder", "Desktop", "Documents", "Music", "Pictures", "Hard Drive",
                                            "New Folder", "Please enter the name for the folder", "Create Folder",
                                            "Couldn't create the folder!", "File already exists",
                                            "There's already a file called: FLNM", "Are you sure you want to overwrite it?",
                                            "Overwrite" };
    const auto language = current.load();
    if (language < 1 || language > 3)
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }
    // JUCE reads its mappings from the text of a translation file: "key" = "wording".
    const auto quoted = [] (const juce::String& text) { return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\""; };
    juce::String file = "language: " + juce::String (language) + "\n";
    // quoted doubles backslashes before it escapes quotes; the other way round, the backslashes
    // added for the quotes would be doubled too. A key missing from the table is mapped to itself.
    for (const auto* key : juceKeys)
        file << quoted (key) << " = " << quoted (tr (key)) << "\n";
    // JUCE takes ownership of the new object. The false keeps its keys case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file, false));
}

juce::String tr (const juce::String& key) { return lookUp (key); }

// Values go in after the lookup, so each language can place its placeholders in its own order.
juce::String tr (const juce::String& key, const juce::String& a) { return substitute (lookUp (key), { &a }); }

juce::String tr (const juce::String& key, const juce::String& a, const juce::String& b)
{
    return substitute (lookUp (key), { &a, &b });
}

juce::String tr (const juce::String& key, const juce::String& a, const juce::String& b, const juce::String& c)
{
    return substitute (lookUp (key), { &a, &b, &c });
}

// keyText returns a juce::String, which selects the overloads above; passing the bare pointer on
// would make this function call itself without end.
juce::String tr (const char* key) { return tr (keyText (key)); }

juce::String tr (const char* key, const juce::String& a) { return tr (keyText (key), a); }

juce::String tr (const char* key, const juce::String& a, const juce::String& b) { return tr (keyText (key), a, b); }

juce::String tr (const char* key, const juce::String& a, const juce::String& b, const juce::String& c)
{
    return tr (keyText (key), a, b, c);
}

} // namespace tc
