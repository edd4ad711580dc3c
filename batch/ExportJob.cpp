#include "batch/ExportJob.h"

#include "text/Translations.h"
#include "batch/Report.h"
#include "writers/AudioExport.h"

#include <cmath>

namespace tc::batch
{
namespace
{
// Exactly 20 % must pass: 72.8 / 91 lands a hair beyond 0.8 in binary.
constexpr double ruleTolerance = 1e-9;

double toHundredths (double v) { return std::round (v * 100.0) / 100.0; }
} // namespace

ExportTempo exportTempo (const Analysis& track, double allAtTempo)
{
    const auto& g = track.grid;
    if (track.error.isNotEmpty())
        return { 0.0, tr ("left out: %1", track.error) };
    if (g.beats.size() < 2)
        return { 0.0, tr ("left out: %1", tr ("no beat found")) };
    if (g.kind == Grid::speech || ! (g.tempo > 0.0))
        return { 0.0, tr ("left out: a speech has no tempo to export at") };

    const double own = g.tempo;
    const double target = allAtTempo > 0.0 ? allAtTempo : std::max (0.01, toHundredths (own));
    if (target < own / 2.0 - 1e-6 || target > 2.0 * own + 1e-6 || std::abs (target / own - 1.0) > 0.2 + ruleTolerance)
        return { target, tr ("left out: %1 BPM is more than 20 % away from its own %2 BPM", audioexport::tempoText (target),
                             audioexport::tempoText (own)) };
    return { target, {} };
}

int exportAll (const std::vector<Analysis>& tracks, const juce::File& folder, const AudioOptions& options,
               juce::StringArray& results, const std::function<bool (int, int, double)>& progress, juce::Result* report)
{
    const int n = (int) tracks.size();
    const auto format = options.format;
    int written = 0;

    for (int i = 0; i < n; ++i)
    {
        if (progress && ! progress (i, n, 0.0))
            break;

        const auto& track = tracks[(size_t) i];
        const auto tempo = exportTempo (track, options.tempo);
        if (tempo.leftOut.isNotEmpty())
        {
            results.add (tempo.leftOut);
            continue;
        }

        const auto out = folder.getChildFile (audioexport::fileName (track, tempo.bpm, format)).getNonexistentSibling();
        const int meter = track.grid.beatsPerBar == 3 ? (options.meter == 3 ? 3 : 4) : 0;
        bool stopped = false;
        const auto rendered = audioexport::render (track, out, { format, tempo.bpm, meter, false }, [&] (double f) {
                stopped = progress && ! progress (i, n, f);
                return ! stopped;
            });

        if (stopped)
        {
            results.add (tr ("Stopped."));
            break;
        }
        if (rendered.failed())
            results.add (tr ("left out: %1", rendered.getErrorMessage()));
        else
        {
            results.add (out.getFileName());
            ++written;
        }
    }

    const auto r = writeReport (tracks, results, folder.getChildFile ("Tactora batch report.csv"), options.meter == 3 ? 3 : 4);
    if (report != nullptr)
        *report = r;
    return written;
}

} // namespace tc::batch
