// analyse FILE...: the whole analysis of each file as JSON, one object per file, an array
// when several. Exits 1 when any analysis failed; its error is in its object.
#include "AnalysisJson.h"
#include "Arguments.h"
#include "Command.h"

#include "analysis/AnalysisDriver.h"

#include <cstdio>
#include <iostream>

namespace
{
const tc::harness::Register reg ("analyse", "FILE...", [] (const std::vector<std::string>& args) {
    if (args.empty())
    {
        std::fprintf (stderr, "usage: analyse FILE...\n");
        return 2;
    }
    int code = 0;
    std::string out = args.size() > 1 ? "[" : "";
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto analysis = tc::analyse (tc::harness::fileArgument (args[i]), nullptr);
        if (analysis.error.isNotEmpty())
            code = 1;
        if (i > 0)
            out += ",\n";
        out += tc::harness::analysisToJson (analysis);
    }
    if (args.size() > 1)
        out += "]";
    std::cout << out << "\n";
    return code;
});
} // namespace
