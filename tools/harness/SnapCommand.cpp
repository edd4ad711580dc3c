// snap FILE SECONDS: analyses FILE as the window does, drops the beat nearest SECONDS at
// SECONDS the way a marker drag ends there (snapping onto the attack near it) and prints
// the beat's new time with the status line the window shows.
#include "Arguments.h"
#include "Command.h"
#include "Json.h"

#include "ui/main/AnalysisJob.h"
#include "ui/warp/BeatEdit.h"
#include "ui/warp/MarkerCommands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace
{
const tc::harness::Register reg ("snap", "FILE SECONDS", [] (const std::vector<std::string>& args) {
    double seconds = 0.0;
    const auto* end = args.size() == 2 ? args[1].data() + args[1].size() : nullptr;
    if (end == nullptr || std::from_chars (args[1].data(), end, seconds).ptr != end || ! std::isfinite (seconds))
    {
        std::fprintf (stderr, "usage: snap FILE SECONDS\n");
        return 2;
    }
    const auto file = tc::harness::fileArgument (args[0]);
    auto result = tc::analyseForWindow (file, nullptr, [] { return true; });
    const auto& a = *result.analysis;
    if (! tc::isUsable (a))
    {
        const auto error = a.error.isNotEmpty() ? a.error : juce::String ("no beats");
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    auto grid = a.grid;
    int index = 0;
    for (int i = 1; i < (int) grid.beats.size(); ++i)
        if (std::abs (grid.beats[(size_t) i] - seconds) < std::abs (grid.beats[(size_t) index] - seconds))
            index = i;

    const double analysed = grid.beats[(size_t) index];
    tc::beatedit::move (grid, index, seconds);
    const double dropped = grid.beats[(size_t) index];
    const auto decision = tc::commands::dropMarker (grid, index, false, tc::commands::snapOn (result.snapReader.get()),
                                                    a.file.getFullPathName());

    using namespace tc::harness;
    std::cout << "{\"index\":" << index << ",\"analysed\":" << number (analysed) << ",\"dropped\":" << number (dropped)
              << ",\"time\":" << number (decision.after.beats[(size_t) index])
              << ",\"status\":" << quoted (decision.status.text.toStdString()) << "}\n";
    return 0;
});
} // namespace
