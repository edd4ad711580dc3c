/*
 * Turns an Analysis into JSON text and back. Writing joins the fields by hand in one pass. Reading
 * parses under fixed limits, then fromVar checks one object through a Reader, which keeps the
 * first mismatch in a shared error string. The text and file readers for several analyses both go
 * through fromParsed, which takes a lone object or an array. Results are built in local values and
 * handed over only after the whole input has passed, so a failed read leaves the caller's output
 * as it was.
 */
#include "AnalysisJson.h"

#include "Json.h"

#include "services/CheckedJson.h"

#include <cmath>
#include <limits>
#include <optional>

namespace tc::harness
{
namespace
{
std::string checksJson (const std::vector<Grid::Check>& checks)
{
    std::string s = "[";
    for (size_t i = 0; i < checks.size(); ++i)
    {
        const auto& c = checks[i];
        if (i > 0)
            s += ',';
        s += "{\"from\":" + number (c.from) + ",\"to\":" + number (c.to) + ",\"beats\":" + number (c.beats)
             + ",\"flag\":" + (c.flag ? "true" : "false") + "}";
    }
    return s + "]";
}

std::string stringsJson (const std::vector<std::string>& lines)
{
    std::string s = "[";
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            s += ',';
        s += quoted (lines[i]);
    }
    return s + "]";
}

const char* boolText (bool b) { return b ? "true" : "false"; }

// Reads one analysis object field by field. Every value must have the type the field
// has: numbers finite (integers whole and in range), booleans true or false, strings
// strings. The first mismatch is the error; fields left out keep their defaults.
struct Reader
{
    // Both members are references, so the parsed tree and the error string must outlive the
    // Reader.
    const juce::var& obj;
    std::string& error;

    // A key whose value is null counts as present, so it goes on to the type test and fails there
    // instead of keeping the default.
    bool has (const char* key) const { return obj.hasProperty (key); }

    // Later mismatches don't replace the first, and reading goes on after one. The caller must
    // therefore look at the error string at the end before it uses the fields.
    void fail (const std::string& what)
    {
        if (error.empty())
            error = what;
    }

    // The type is tested before the cast because a juce::var also converts strings and booleans to
    // double: without the test, "12" in quotes would pass as 12.
    std::optional<double> number (const juce::var& v, const std::string& name)
    {
        if ((v.isInt() || v.isInt64() || v.isDouble()) && std::isfinite ((double) v))
            return (double) v;
        fail (name + " is not a number");
        return std::nullopt;
    }

    // Goes through number, so a whole value written with a decimal point is taken too. For int,
    // 4.0 gives 4, while 4.5 and 2147483648 are refused, the second being one above the largest
    // int.
    template <typename Int>
    std::optional<Int> whole (const juce::var& v, const std::string& name)
    {
        const auto x = number (v, name);
        if (! x)
            return std::nullopt;
        if (*x != std::floor (*x) || *x < (double) std::numeric_limits<Int>::lowest()
            || *x > (double) std::numeric_limits<Int>::max())
        {
            fail (name + " is not a whole number in range");
            return std::nullopt;
        }
        return (Int) *x;
    }

    void real (const char* key, double& out)
    {
        if (has (key))
            if (const auto x = number (obj[key], key))
                out = *x;
    }

    void real (const char* key, float& out)
    {
        if (has (key))
            if (const auto x = number (obj[key], key))
                out = (float) *x;
    }

    template <typename Int>
    void integer (const char* key, Int& out)
    {
        if (has (key))
            if (const auto x = whole<Int> (obj[key], key))
                out = *x;
    }

    void flag (const char* key, bool& out)
    {
        if (! has (key))
            return;
        if (obj[key].isBool())
            out = (bool) obj[key];
        else
            fail (std::string (key) + " is not true or false");
    }

    void text (const char* key, juce::String& out)
    {
        if (! has (key))
            return;
        if (obj[key].isString())
            out = obj[key].toString();
        else
            fail (std::string (key) + " is not a string");
    }

    // Null means either that the key is absent, which is fine, or that its value is no array,
    // which has set the error. Callers skip the field in both cases. The array still belongs to
    // the parsed tree.
    const juce::Array<juce::var>* array (const char* key)
    {
        if (! has (key))
            return nullptr;
        const auto* a = obj[key].getArray();
        if (a == nullptr)
            fail (std::string (key) + " is not an array");
        return a;
    }

    // An array that is present replaces the field's default, and an empty one leaves it empty. A
    // bad element is skipped but named by its zero-based place, as in "beats[3] is not a number",
    // and that error makes fromVar discard the whole analysis.
    void reals (const char* key, std::vector<double>& out)
    {
        if (const auto* a = array (key))
        {
            out.clear();
            for (int i = 0; i < a->size(); ++i)
                if (const auto x = number ((*a)[i], std::string (key) + "[" + std::to_string (i) + "]"))
                    out.push_back (*x);
        }
    }

    void integers (const char* key, std::vector<int>& out)
    {
        if (const auto* a = array (key))
        {
            out.clear();
            for (int i = 0; i < a->size(); ++i)
                if (const auto x = whole<int> ((*a)[i], std::string (key) + "[" + std::to_string (i) + "]"))
                    out.push_back (*x);
        }
    }

    // Appends without clearing first, unlike reals and integers.
    void checks (const char* key, std::vector<Grid::Check>& out)
    {
        if (const auto* a = array (key))
            for (int i = 0; i < a->size(); ++i)
            {
                const auto& c = (*a)[i];
                const auto name = std::string (key) + "[" + std::to_string (i) + "]";
                if (! c.isObject())
                {
                    fail (name + " is not an object");
                    return;
                }
                // The nested Reader writes to the same error string, so a bad field inside one
                // check fails the whole analysis.
                Reader item { c, error };
                Grid::Check check;
                item.real ("from", check.from);
                item.real ("to", check.to);
                item.integer ("beats", check.beats);
                item.flag ("flag", check.flag);
                out.push_back (check);
            }
    }

    void texts (const char* key, std::vector<std::string>& out)
    {
        if (const auto* a = array (key))
            for (int i = 0; i < a->size(); ++i)
            {
                if ((*a)[i].isString())
                    out.push_back ((*a)[i].toString().toStdString());
                else
                    fail (std::string (key) + "[" + std::to_string (i) + "] is not a string");
            }
    }
};
} // namespace

// The keys must match those fromVar asks for: one that is missing or spelt differently there is
// ignored without an error, and the field takes its default.
std::string analysisToJson (const Analysis& a)
{
    const auto& g = a.grid;
    std::string s = "{";
    s += "\"file\":" + quoted (a.file.getFullPathName().toStdString());
    s += ",\"error\":" + quoted (a.error.toStdString());
    s += ",\"sampleRate\":" + number (a.sampleRate);
    s += ",\"lengthInSamples\":" + number ((double) a.lengthInSamples);
    s += ",\"numChannels\":" + number (a.numChannels);
    s += ",\"needsWav\":" + std::string (boolText (a.needsWav));
    s += ",\"loudness\":" + number (a.loudness);
    // The kind goes out as its bare number, so renumbering the grid kinds would change what stored
    // files mean.
    s += ",\"kind\":" + number (g.kind);
    s += ",\"tempo\":" + number (g.tempo);
    s += ",\"beatsPerBar\":" + number (g.beatsPerBar);
    s += ",\"one\":" + number (g.one);
    s += ",\"otherOne\":" + number (g.otherOne);
    s += ",\"oneShare\":" + number (g.oneShare);
    s += ",\"oneRatio\":" + number (g.oneRatio);
    s += ",\"otherShare\":" + number (g.otherShare);
    s += ",\"otherRatio\":" + number (g.otherRatio);
    s += ",\"steady\":" + std::string (boolText (g.steady));
    s += ",\"loose\":" + std::string (boolText (g.loose));
    s += ",\"machineTimed\":" + std::string (boolText (g.machineTimed));
    s += ",\"straightStretches\":" + number (g.straightStretches);
    s += ",\"headBeats\":" + number (g.headBeats);
    s += ",\"firstWord\":" + number (g.firstWord);
    s += ",\"beats\":" + numberArray (g.beats);
    s += ",\"checks\":" + checksJson (g.checks);
    s += ",\"setOnes\":" + numberArray (g.setOnes);
    s += ",\"analysedBeats\":" + numberArray (g.analysedBeats);
    s += ",\"analysedChecks\":" + checksJson (g.analysedChecks);
    s += ",\"analysedTempo\":" + number (g.analysedTempo);
    s += ",\"notes\":" + stringsJson (g.notes);
    return s + "}";
}

namespace
{
// Bigger than any analysis of a 30-minute file with two million beats.
const json::Limits limits { juce::int64 (256) << 20, 16 };

bool fromVar (const juce::var& v, Analysis& out, std::string& error)
{
    // Clearing first matters: the Reader never replaces an existing error, and the test at the end
    // takes any text as failure, so a leftover message would refuse good input.
    error.clear();
    if (! v.isObject())
    {
        error = "an analysis must be a JSON object";
        return false;
    }
    if (! v["file"].isString() || v["file"].toString().isEmpty())
    {
        error = "\"file\" is missing";
        return false;
    }

    Analysis a;
    Reader r { v, error };
    a.file = juce::File::getCurrentWorkingDirectory().getChildFile (v["file"].toString());
    // This is the error the analysis itself recorded, read as data. Text here doesn't make the
    // read fail; only a mismatch noted by the Reader does.
    r.text ("error", a.error);
    r.real ("sampleRate", a.sampleRate);
    r.integer ("lengthInSamples", a.lengthInSamples);
    r.integer ("numChannels", a.numChannels);
    r.flag ("needsWav", a.needsWav);
    r.real ("loudness", a.loudness);
    auto& g = a.grid;
    r.integer ("kind", g.kind);
    r.real ("tempo", g.tempo);
    r.integer ("beatsPerBar", g.beatsPerBar);
    r.integer ("one", g.one);
    r.integer ("otherOne", g.otherOne);
    r.real ("oneShare", g.oneShare);
    r.real ("oneRatio", g.oneRatio);
    r.real ("otherShare", g.otherShare);
    r.real ("otherRatio", g.otherRatio);
    r.flag ("steady", g.steady);
    r.flag ("loose", g.loose);
    r.flag ("machineTimed", g.machineTimed);
    r.integer ("straightStretches", g.straightStretches);
    r.integer ("headBeats", g.headBeats);
    r.real ("firstWord", g.firstWord);
    r.reals ("beats", g.beats);
    r.integers ("setOnes", g.setOnes);
    r.reals ("analysedBeats", g.analysedBeats);
    r.real ("analysedTempo", g.analysedTempo);
    r.checks ("checks", g.checks);
    r.checks ("analysedChecks", g.analysedChecks);
    r.texts ("notes", g.notes);

    if (! error.empty())
        return false;
    out = std::move (a);
    return true;
}

// Appends each analysis as soon as it has read, so out may hold the earlier ones when a later one
// fails. Both callers therefore pass a scratch vector.
bool fromParsed (const juce::var& v, std::vector<Analysis>& out, std::string& error)
{
    const auto* list = v.getArray();
    if (list == nullptr)
    {
        Analysis a;
        if (! fromVar (v, a, error))
            return false;
        out.push_back (std::move (a));
        return true;
    }
    // Refusing an empty array means that success gives at least one analysis, so a caller may use
    // the first element without asking.
    if (list->isEmpty())
    {
        error = "it holds no analysis";
        return false;
    }
    for (int i = 0; i < list->size(); ++i)
    {
        Analysis a;
        if (! fromVar ((*list)[i], a, error))
        {
            // Counted from 1: a bad tempo in the second element gives "analysis 2: tempo is not a
            // number".
            error = "analysis " + std::to_string (i + 1) + ": " + error;
            return false;
        }
        out.push_back (std::move (a));
    }
    return true;
}
} // namespace

// An array is refused here even when it holds a single analysis; analysesFromJson takes both
// forms.
bool analysisFromJson (const std::string& text, Analysis& out, std::string& error)
{
    juce::var v;
    if (const auto parsed = json::parse (text.data(), text.size(), v, limits);
        parsed.failed())
    {
        error = parsed.getErrorMessage().toStdString();
        return false;
    }
    return fromVar (v, out, error);
}

bool analysesFromJson (const std::string& text, std::vector<Analysis>& out, std::string& error)
{
    juce::var v;
    if (const auto parsed = json::parse (text.data(), text.size(), v, limits);
        parsed.failed())
    {
        error = parsed.getErrorMessage().toStdString();
        return false;
    }
    std::vector<Analysis> read;
    if (! fromParsed (v, read, error))
        return false;
    out.insert (out.end(), std::make_move_iterator (read.begin()), std::make_move_iterator (read.end()));
    return true;
}

bool analysesFromFile (const juce::File& file, std::vector<Analysis>& out, std::string& error)
{
    juce::var v;
    if (const auto parsed = json::parseFile (file, v, limits); parsed.failed())
    {
        error = file.getFileName().toStdString() + ": " + parsed.getErrorMessage().toStdString();
        return false;
    }
    std::vector<Analysis> read;
    if (! fromParsed (v, read, error))
    {
        // The file name goes in front of what fromParsed reported, as in "set.json: analysis 2:
        // tempo is not a number".
        error = file.getFileName().toStdString() + ": " + error;
        return false;
    }
    out.insert (out.end(), std::make_move_iterator (read.begin()), std::make_move_iterator (read.end()));
    return true;
}

} // namespace tc::harness
