// export ANALYSIS.json --bpm X --out FILE [--aiff] [--intro] [--meter 3|4]: the first
// analysis of the file, stretched to a tempo; the audio is read from the analysis's file.
#include "AnalysisJson.h"
#include "Arguments.h"
#include "Command.h"
#include "Json.h"

#include "writers/AudioExport.h"

#include <charconv>
#include <cstdio>
#include <iostream>

namespace
{
// Succeeds only when the number takes up the whole text: "120.5" passes, while "120,5" stops at
// the comma and "120bpm" at the b, whatever the locale. Empty text fails too.
bool parseNumber (const std::string& text, double& out)
{
    const auto r = std::from_chars (text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

const tc::harness::Register reg ("export", "ANALYSIS.json --bpm X --out FILE [--aiff] [--intro] [--meter 3|4]",
                                 [] (const std::vector<std::string>& args) {
    std::string json, out;
    double bpm = 0, meter = 0;
    // Both numbers start at 0 to mean "not given". The first bad argument clears ok, which ends
    // the loop and leads to the usage text.
    bool aiff = false, intro = false, ok = ! args.empty();
    for (size_t i = 0; ok && i < args.size(); ++i)
    {
        const auto& a = args[i];
        // An option that needs a value but stands last matches no branch below and ends as a usage
        // error, so args[++i] never runs past the end.
        const bool hasValue = i + 1 < args.size();
        if (a == "--bpm" && hasValue)
            ok = parseNumber (args[++i], bpm);
        else if (a == "--meter" && hasValue)
            ok = parseNumber (args[++i], meter) && (meter == 3 || meter == 4);
        else if (a == "--out" && hasValue)
            out = args[++i];
        else if (a == "--aiff")
            aiff = true;
        else if (a == "--intro")
            intro = true;
        else if (json.empty() && a.rfind ("--", 0) != 0)
            json = a;
        else
            ok = false;
    }
    // A missing --bpm is caught here as well, since bpm is then still 0.
    if (! ok || json.empty() || out.empty() || bpm <= 0)
    {
        std::fprintf (stderr, "usage: export ANALYSIS.json --bpm X --out FILE [--aiff] [--intro] [--meter 3|4]\n");
        return 2;
    }

    std::vector<tc::Analysis> analyses;
    std::string error;
    const auto input = tc::harness::fileArgument (json);
    const auto target = tc::harness::fileArgument (out);
    // Arguments swapped by mistake must not overwrite the analysis or the track.
    if (tc::harness::sameFile (target, input))
        error = "the export would replace its input " + json;
    else if (tc::harness::analysesFromFile (input, analyses, error) && tc::harness::sameFile (target, analyses[0].file))
        error = "the export would replace its track " + analyses[0].file.getFullPathName().toStdString();
    // Past this point analyses[0] exists, because a successful read gives at least one analysis.
    // After a failed read the check above stops before touching it.
    if (! error.empty())
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto format = aiff ? tc::audioexport::Format::aiff : tc::audioexport::Format::wav;
    // Without --meter the meter passed on is 0, here and to introBars below.
    const auto result = tc::audioexport::render (analyses[0], target, { format, bpm, (int) meter, intro }, {});
    if (result.failed())
    {
        std::fprintf (stderr, "%s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }
    using namespace tc::harness;
    std::cout << "{\"out\":" << quoted (target.getFullPathName().toStdString()) << ",\"bpm\":" << number (bpm)
              << ",\"introBars\":" << (intro ? tc::audioexport::introBars (analyses[0], (int) meter) : 0) << "}\n";
    return 0;
});
} // namespace
