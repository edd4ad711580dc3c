// wavcopy ANALYSIS.json --folder DIR: the file Live is to reference for each analysis,
// making WAV copies in DIR where needed.
#include "AnalysisJson.h"
#include "Arguments.h"
#include "Command.h"
#include "Json.h"

#include "writers/PlayableFile.h"

#include <cstdio>
#include <iostream>

namespace
{
// Prints one entry per analysis in input order, failed ones included, so a reader can match
// results to analyses by position.
const tc::harness::Register reg ("wavcopy", "ANALYSIS.json --folder DIR", [] (const std::vector<std::string>& args) {
    // The order is fixed: the JSON file, the word --folder, then the directory.
    if (args.size() != 3 || args[1] != "--folder")
    {
        std::fprintf (stderr, "usage: wavcopy ANALYSIS.json --folder DIR\n");
        return 2;
    }
    std::vector<tc::Analysis> analyses;
    std::string error;
    if (! tc::harness::analysesFromFile (tc::harness::fileArgument (args[0]), analyses, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto folder = tc::harness::fileArgument (args[2]);
    int failures = 0;
    // The array opens only after the analyses have been read, so an earlier failure leaves stdout
    // empty.
    std::cout << "[";
    for (size_t i = 0; i < analyses.size(); ++i)
    {
        juce::String message;
        const auto file = tc::playableFile (analyses[i], folder, message);
        using namespace tc::harness;
        std::cout << (i > 0 ? "," : "") << "{\"file\":" << quoted (file.getFullPathName().toStdString())
                  << ",\"error\":" << quoted (message.toStdString()) << "}";
        // An empty File means there is nothing to reference; the loop still goes on to the
        // remaining analyses.
        failures += file == juce::File() ? 1 : 0;
    }
    std::cout << "]\n";
    // One failure is enough for exit code 1, even though the other entries may name usable files.
    return failures == 0 ? 0 : 1;
});
} // namespace
