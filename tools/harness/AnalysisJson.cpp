#include "AnalysisJson.h"

#include "Json.h"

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

struct Reader
{
    const juce::var& obj;
    std::string& error;

    bool has (const char* key) const { return obj.hasProperty (key); }

    template <typename T>
    void num (const char* key, T& out) const
    {
        if (! has (key))
            return;
        const auto& v = obj[key];
        if (v.isInt() || v.isInt64() || v.isDouble())
            out = (T) (double) v;
        else if (v.isBool())
            out = (T) (bool) v;
        else
            error = std::string ("\"") + key + "\" is not a number";
    }

    template <typename T>
    void numbers (const char* key, std::vector<T>& out) const
    {
        if (! has (key))
            return;
        const auto* a = obj[key].getArray();
        if (a == nullptr)
        {
            error = std::string ("\"") + key + "\" is not an array";
            return;
        }
        out.clear();
        for (const auto& v : *a)
            out.push_back ((T) (double) v);
    }
};
} // namespace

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
bool fromVar (const juce::var& v, Analysis& out, std::string& error)
{
    if (! v.isObject())
    {
        error = "an analysis must be a JSON object";
        return false;
    }
    Analysis a;
    Reader r { v, error };
    if (! v["file"].isString() || v["file"].toString().isEmpty())
    {
        error = "\"file\" is missing";
        return false;
    }
    a.file = juce::File (v["file"].toString());
    a.error = v["error"].toString();
    r.num ("sampleRate", a.sampleRate);
    r.num ("lengthInSamples", a.lengthInSamples);
    r.num ("numChannels", a.numChannels);
    r.num ("needsWav", a.needsWav);
    r.num ("loudness", a.loudness);
    auto& g = a.grid;
    r.num ("kind", g.kind);
    r.num ("tempo", g.tempo);
    r.num ("beatsPerBar", g.beatsPerBar);
    r.num ("one", g.one);
    r.num ("otherOne", g.otherOne);
    r.num ("oneShare", g.oneShare);
    r.num ("oneRatio", g.oneRatio);
    r.num ("otherShare", g.otherShare);
    r.num ("otherRatio", g.otherRatio);
    r.num ("steady", g.steady);
    r.num ("loose", g.loose);
    r.num ("machineTimed", g.machineTimed);
    r.num ("straightStretches", g.straightStretches);
    r.num ("headBeats", g.headBeats);
    r.num ("firstWord", g.firstWord);
    r.numbers ("beats", g.beats);
    r.numbers ("setOnes", g.setOnes);
    r.numbers ("analysedBeats", g.analysedBeats);
    r.num ("analysedTempo", g.analysedTempo);

    for (const auto& [key, list] : { std::pair { "checks", &g.checks }, std::pair { "analysedChecks", &g.analysedChecks } })
        if (const auto* arr = v[key].getArray())
            for (const auto& c : *arr)
                list->push_back ({ (double) c["from"], (double) c["to"], (int) c["beats"], (bool) c["flag"] });

    if (const auto* notes = v["notes"].getArray())
        for (const auto& n : *notes)
            g.notes.push_back (n.toString().toStdString());

    if (! error.empty())
        return false;
    out = std::move (a);
    return true;
}
} // namespace

bool analysisFromJson (const std::string& text, Analysis& out, std::string& error)
{
    juce::var v;
    const auto result = juce::JSON::parse (juce::String::fromUTF8 (text.c_str(), (int) text.size()), v);
    if (result.failed())
    {
        error = "not JSON: " + result.getErrorMessage().toStdString();
        return false;
    }
    return fromVar (v, out, error);
}

bool analysesFromFile (const juce::File& file, std::vector<Analysis>& out, std::string& error)
{
    if (! file.existsAsFile())
    {
        error = "no file " + file.getFullPathName().toStdString();
        return false;
    }
    juce::var v;
    const auto result = juce::JSON::parse (file.loadFileAsString(), v);
    if (result.failed())
    {
        error = file.getFileName().toStdString() + " is not JSON: " + result.getErrorMessage().toStdString();
        return false;
    }
    if (const auto* arr = v.getArray())
    {
        for (const auto& item : *arr)
        {
            Analysis a;
            if (! fromVar (item, a, error))
                return false;
            out.push_back (std::move (a));
        }
        return true;
    }
    Analysis a;
    if (! fromVar (v, a, error))
        return false;
    out.push_back (std::move (a));
    return true;
}

} // namespace tc::harness
