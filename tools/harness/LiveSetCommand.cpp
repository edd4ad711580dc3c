// liveset OUT.als [--gap BARS] [--spacing beat|bar|8bars] ANALYSIS.json...: a Live Set of
// one track per analysis. Without --gap the clips stack on one shared 1, as SAVE LIVE SET
// does; with it they follow one another with that many empty bars between them. The set
// runs at the first non-speech grid's tempo (124 BPM when all are speech) and keeps each
// clip's own meter.
#include "AnalysisJson.h"
#include "Arguments.h"
#include "Command.h"
#include "Json.h"
#include "Spacing.h"

#include "writers/GridCheck.h"
#include "writers/LiveSetWriter.h"
#include "writers/MainClip.h"

#include <charconv>
#include <cstdio>
#include <iostream>

namespace
{
constexpr const char* usage = "OUT.als [--gap BARS] [--spacing beat|bar|8bars] ANALYSIS.json...";

bool parseGap (const std::string& text, int& gap)
{
    const auto r = std::from_chars (text.data(), text.data() + text.size(), gap);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && gap >= 0;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "%s\n", message.c_str());
    return 1;
}

const tc::harness::Register reg ("liveset", usage, [] (const std::vector<std::string>& args) {
    int gap = -1;
    auto spacing = tc::everyBar;
    std::vector<std::string> inputs;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if ((a == "--gap" || a == "--spacing") && i + 1 >= args.size())
            return fail ("missing value after " + a);
        if (a == "--gap")
        {
            if (! parseGap (args[++i], gap))
                return fail ("--gap wants a whole number of bars, 0 or more");
        }
        else if (a == "--spacing")
        {
            if (! tc::harness::parseSpacing (args[++i], spacing))
                return fail ("--spacing wants beat, bar or 8bars");
        }
        else if (out.empty())
            out = a;
        else
            inputs.push_back (a);
    }
    if (out.empty() || inputs.empty())
        return fail (std::string ("usage: liveset ") + usage);

    // Arguments swapped by mistake must not overwrite an analysis or a track.
    const auto file = tc::harness::fileArgument (out);
    std::vector<tc::Analysis> analyses;
    for (const auto& input : inputs)
    {
        const auto json = tc::harness::fileArgument (input);
        if (tc::harness::sameFile (file, json))
            return fail ("the set would replace its input " + input);
        std::string error;
        if (! tc::harness::analysesFromFile (json, analyses, error))
            return fail (error);
    }

    double tempo = 0.0;
    for (const auto& analysis : analyses)
    {
        const auto name = analysis.file.getFullPathName().toStdString();
        if (analysis.error.isNotEmpty())
            return fail (name + ": the analysis failed: " + analysis.error.toStdString());
        if (analysis.grid.beats.size() < 2)
            return fail (name + ": the grid has fewer than two beats");
        // Without a rate and a length the writer refuses the clip itself.
        const double duration = analysis.sampleRate > 0.0 ? (double) analysis.lengthInSamples / analysis.sampleRate : 0.0;
        if (const auto problem = tc::gridProblem (analysis.grid, duration); duration > 0.0 && problem.isNotEmpty())
            return fail (name + ": the grid can't be used: " + problem.toStdString());
        if (tc::harness::sameFile (file, analysis.file))
            return fail ("the set would replace its track " + name);
        if (tempo <= 0.0 && analysis.grid.kind != tc::Grid::speech)
            tempo = analysis.grid.tempo;
    }
    if (tempo <= 0.0)
        tempo = 124.0;

    std::vector<tc::ClipSpec> clips;
    for (const auto& analysis : analyses)
        clips.push_back (tc::mainClip (analysis, analysis.file, 4, spacing, tempo));

    const auto result = tc::writeLiveSet (file, clips, tempo, gap, 0);
    if (result.failed())
        return fail (result.getErrorMessage().toStdString());

    using namespace tc::harness;
    std::cout << "{\"file\":" << quoted (file.getFullPathName().toStdString()) << ",\"tracks\":" << clips.size()
              << ",\"tempo\":" << number (tempo) << ",\"gap\":" << gap << "}\n";
    return 0;
});
} // namespace
