/*
 * Exports a batch of analysed tracks as audio files and then writes a report on them. exportTempo
 * decides each track's tempo or why it is left out; exportAll queues the renders on a SideBySide,
 * then finishes them strictly in track order, moving each temporary to its final name. The
 * progress callback also carries the stop request: returning false ends the job. Temporaries are
 * cleared and the report is written after a stop too.
 */
#include "batch/ExportJob.h"

#include "text/Translations.h"
#include "batch/Report.h"
#include "batch/TrackMemory.h"
#include "writers/AudioExport.h"

#include <algorithm>
#include <cmath>

namespace tc::batch
{
namespace
{
// Exactly 20 % must pass: 72.8 / 91 lands a hair beyond 0.8 in binary.
constexpr double ruleTolerance = 1e-9;
// How often the job asks its progress (and so looks at STOP) while the tracks render.
constexpr int pollMs = 20;

double toHundredths (double v) { return std::round (v * 100.0) / 100.0; }
} // namespace

ExportTempo exportTempo (const Analysis& track, double allAtTempo)
{
    // The checks run from the most basic failure up, so a track with an error shows that error and
    // not a missing beat.
    const auto& g = track.grid;
    if (track.error.isNotEmpty())
        return { 0.0, tr ("left out: %1", track.error) };
    if (g.beats.size() < 2)
        return { 0.0, tr ("left out: %1", tr ("no beat found")) };
    // Written as a negated comparison so that a NaN tempo is refused along with zero and negative
    // ones.
    if (g.kind == Grid::speech || ! (g.tempo > 0.0))
        return { 0.0, tr ("left out: a speech has no tempo to export at") };

    const double own = g.tempo;
    // Without a common tempo the track keeps its own, rounded: 127.996 becomes 128. The floor of
    // 0.01 stops a tiny tempo from rounding to zero.
    const double target = allAtTempo > 0.0 ? allAtTempo : std::max (0.01, toHundredths (own));
    if (target < own / 2.0 - 1e-6 || target > 2.0 * own + 1e-6 || std::abs (target / own - 1.0) > 0.2 + ruleTolerance)
        return { target, tr ("left out: %1 BPM is more than 20 % away from its own %2 BPM", audioexport::tempoText (target),
                             audioexport::tempoText (own)) };
    return { target, {} };
}

int exportAll (const std::vector<Analysis>& tracks, const juce::File& folder, const AudioOptions& options,
               juce::StringArray& results, const std::function<bool (int, int, double)>& progress, juce::Result* report,
               const Limits& limits)
{
    const int n = (int) tracks.size();
    const auto format = options.format;
    int written = 0;

    // Tracks render side by side, each into a hidden temporary of its own, and finish one
    // after another in track order: the stop check, the name (free at that moment) and the
    // result text are those a render of one track after another would give, and a stop
    // leaves nothing of the tracks after it.
    struct Render
    {
        ExportTempo tempo;
        juce::File temp;
        juce::Result outcome = juce::Result::ok();
    };
    // Must keep its size from here on, because queued renders hold references to its elements.
    std::vector<Render> renders ((size_t) n);
    SideBySide side (limits);
    int queued = 0;
    const auto queueMore = [&] {
        // Queues only a short reserve, at least one job even if workers is 0. Tracks left out add
        // no job, so the loop runs on past them.
        while (queued < n && side.notBegun() < std::max (1, limits.workers))
        {
            const auto& track = tracks[(size_t) queued];
            auto& r = renders[(size_t) queued];
            r.tempo = exportTempo (track, options.tempo);
            const auto index = queued++;
            if (r.tempo.leftOut.isNotEmpty())
                continue;
            const auto name = audioexport::fileName (track, r.tempo.bpm, format);
            // The index and random part keep temporaries apart, and the leading dot hides them
            // from the batch's own folder walk. The ending is that of the final name.
            r.temp = folder.getChildFile (".Tactora export " + juce::String (index) + " " + juce::Uuid().toString().substring (0, 8)
                                          + name.fromLastOccurrenceOf (".", true, false));
            // Only tracks with three beats to the bar follow the meter option, as 3 or 4; others
            // pass 0.
            const int meter = track.grid.beatsPerBar == 3 ? (options.meter == 3 ? 3 : 4) : 0;
            const AudioOptions renderOptions { format, r.tempo.bpm, meter, false };
            const auto render = [&r, &track, renderOptions] (const std::function<bool (double)>& p) {
                r.outcome = audioexport::render (track, r.temp, renderOptions, p);
            };
            side.add (render, renderBytes);
        }
    };

    for (int i = 0; i < n; ++i)
    {
        // Fills renders[i] before it is read: jobs still waiting belong to this track or a later
        // one, as earlier ones have been popped.
        queueMore();
        if (progress && ! progress (i, n, 0.0))
            break;

        const auto& track = tracks[(size_t) i];
        auto& r = renders[(size_t) i];
        if (r.tempo.leftOut.isNotEmpty())
        {
            results.add (r.tempo.leftOut);
            continue;
        }

        bool stopped = false;
        for (;;)
        {
            queueMore();
            // Read before the progress call, so a finished track is still reported once, and a
            // stop given in that call wins over finishing it.
            const bool done = side.headDone();
            if (progress && ! progress (i, n, side.headFraction()))
            {
                stopped = true;
                break;
            }
            if (done)
                break;
            side.waitForChange (pollMs);
        }
        if (stopped)
        {
            results.add (tr ("Stopped."));
            break;
        }

        side.popHead();
        // The name is chosen only now, after earlier tracks have been moved into place, so two
        // tracks with the same name get different files.
        const auto out = folder.getChildFile (audioexport::fileName (track, r.tempo.bpm, format)).getNonexistentSibling();
        // The error text names the temporary, so its path is swapped for the one the user would
        // expect.
        if (r.outcome.failed())
            results.add (tr ("left out: %1", r.outcome.getErrorMessage().replace (r.temp.getFullPathName(), out.getFullPathName())));
        else if (! r.temp.moveFileTo (out))
            results.add (tr ("left out: %1", tr ("Can't write %1", out.getFullPathName())));
        else
        {
            results.add (out.getFileName());
            ++written;
        }
    }

    // Renders must end before their temporaries are deleted, or one could still be writing. An
    // empty File marks a track that was never queued; one already moved has nothing left to
    // delete.
    side.stop();
    for (const auto& r : renders)
        if (r.temp != juce::File())
            r.temp.deleteFile();

    const auto r = writeReport (tracks, results, folder.getChildFile ("Tactora batch report.csv"), options.meter == 3 ? 3 : 4);
    if (report != nullptr)
        *report = r;
    return written;
}

} // namespace tc::batch
