// The harness's reader of analysis JSON, on any text: it refuses what it can't read with a
// reason, and what it accepts writes back and reads again to the same analysis.
#include "AnalysisJson.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    std::vector<tc::Analysis> analyses;
    std::string error;
    if (! tc::harness::analysesFromJson (text, analyses, error))
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }

    for (const auto& a : analyses)
    {
        tc::Analysis again;
        std::string problem;
        if (! tc::harness::analysisFromJson (tc::harness::analysisToJson (a), again, problem)
            || again.file != a.file || again.grid.beats != a.grid.beats || again.grid.one != a.grid.one
            || again.grid.setOnes != a.grid.setOnes || again.grid.notes != a.grid.notes || again.error != a.error)
            __builtin_trap();
    }
    return 0;
}
