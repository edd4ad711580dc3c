/*
 * Turns an analysis into the texts and colours of FLIGHT DATA, keeping no state between calls.
 * flightData sets the tempo and the first two rows itself and takes the other three from helpers
 * that read the grid. Speech has no beats to report, so it branches off to its own text or a dash.
 * In the last three rows green marks work done by hand or a check that passed, and orange a doubt,
 * which wins over green.
 */
#include "ui/main/Readouts.h"

#include "analysis/Analysis.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/main/TrackSetup.h"
#include "text/LocaleFreeNumbers.h"
#include "writers/MarkerChoice.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
namespace colours = space::colours;
const juce::Colour light { 0xFFECE6DA };

// A full track whose 1 won the bar vote by less than this is not sure of it.
constexpr double sureShare = 0.7;
// Tempo over 4-bar windows that varies less than this counts as steady.
constexpr double steadyRange = 0.6;
// Beats between markers further than this from Live's grid are worth a warning.
constexpr double looseSlack = 0.02;

// A kind that is neither speech nor vocal reads as a full track.
juce::String kindText (int kind)
{
    return kind == Grid::speech ? tr ("SPEECH") : kind == Grid::vocal ? tr ("VOCAL") : tr ("FULL TRACK");
}

/** The set 1s that restart the bar count: each later than the 1 and than the one before. */
int countedOnes (const Grid& grid)
{
    // With the 1 at beat 4 and set 1s at 2, 20, 20 and 36 the offsets are -2, 16, 16 and 32. Only
    // the first 16 and the 32 exceed the one before, so two count, provided the grid reaches beat
    // 36.
    int k = 0, last = 0;
    for (const int s : grid.setOnes)
    {
        const int offset = s - grid.one;
        if (offset > last && s < (int) grid.beats.size())
        {
            ++k;
            last = offset;
        }
    }
    return k;
}

Readout theOne (const Grid& grid)
{
    Readout r { tr ("THE 1"), {}, {}, light };
    if (grid.kind == Grid::speech)
    {
        r.value = tr ("first word at %1 s", fixedText (grid.firstWord, 2));
        return r;
    }
    const int n = (int) grid.beats.size();
    // The 1 is clamped into the beats, so an index outside them shows the nearest beat's time; a
    // grid without beats shows 0.
    const auto at = fixedText (n > 0 ? grid.beats[(size_t) std::clamp (grid.one, 0, n - 1)] : 0.0, 2);
    const int k = countedOnes (grid);
    // Doubt comes before the count of set 1s: a full track with a share of 0.65 stays orange
    // however many were set by hand.
    if (grid.kind == Grid::fullTrack && grid.oneShare < sureShare)
    {
        r.value = tr ("at %1 s, not sure", at);
        r.colour = colours::orange;
    }
    else if (k > 0)
    {
        r.value = tr ("at %1 s, +%2 by hand", at, juce::String (k));
        r.shortForm = tr ("%1 s (+%2)", at, juce::String (k));
        r.colour = colours::green;
    }
    else
        r.value = tr ("at %1 s", at);
    return r;
}

Readout markers (const Analysis& analysis, MarkerSpacing spacing)
{
    const auto& grid = analysis.grid;
    Readout r { tr ("MARKERS"), {}, {}, light };
    if (grid.kind == Grid::speech)
    {
        r.value = tr ("Zovo off");
        return r;
    }
    const double duration = durationOf (analysis);
    // The number shown is that of the markers chosen at this spacing, not of all beats, so it
    // changes with the spacing.
    const auto chosen = markerBeats (grid, spacing, duration);
    const auto n = juce::String ((int) chosen.size());
    const int m = grid.movedCount();
    if (m > 0)
    {
        r.value = tr ("%1, %2 by hand", n, juce::String (m));
        r.shortForm = n + " (" + juce::String (m) + ")";
        r.colour = colours::green;
    }
    else
        r.value = n;
    // Set last on purpose: loose markers turn the row orange even when some were moved by hand,
    // and the text keeps its count.
    if (markerSlack (grid, chosen, duration) > looseSlack)
        r.colour = colours::orange;
    return r;
}

Readout checks (const Grid& grid)
{
    // The dash stays for speech and vocals, since only a full track's checks are read.
    Readout r { tr ("CHECK"), "-", {}, light };
    if (grid.kind == Grid::fullTrack)
    {
        const auto spots = grid.checks.size();
        r.value = spots == 0 ? tr ("all clear") : spots == 1 ? tr ("1 spot") : tr ("%1 spots", juce::String ((int) spots));
        r.colour = spots == 0 ? colours::green : colours::orange;
    }
    return r;
}
} // namespace

juce::String tempoRange (const Grid& grid)
{
    // In 4/4 a window is 16 beats and moves on by 8. With 33 beats and the 1 at beat 0 the windows
    // start at 0, 8 and 16; the last one ends on beat 32, the final one.
    const int bar = grid.meter(), window = 4 * bar, n = (int) grid.beats.size();
    double lowest = 0.0, highest = 0.0;
    bool any = false;
    // The wide type keeps first + window from overflowing when the 1 is a very large number. A
    // negative 1 yields no window at all.
    for (long long first = grid.one; first >= 0 && first + window < n; first += 2 * bar)
    {
        const double span = grid.beats[(size_t) (first + window)] - grid.beats[(size_t) first];
        // Written as a negation so that a NaN span is skipped along with zero and negative ones.
        if (! (span > 0.0))
            continue;
        // 16 beats over 8 seconds give 60 * 16 / 8 = 120 BPM.
        const double bpm = 60.0 * window / span;
        lowest = any ? std::min (lowest, bpm) : bpm;
        highest = any ? std::max (highest, bpm) : bpm;
        any = true;
    }
    // A track too short for one window also counts as steady. Tempos from 119.8 to 120.3 differ by
    // 0.5 and are steady; 119.6 to 120.4 is shown as a range.
    if (! any || highest - lowest < steadyRange)
        return tr ("steady");
    return tr ("%1  to  %2", fixedText (lowest, 1), fixedText (highest, 1));
}

FlightData flightData (const Analysis* analysis, MarkerSpacing spacing)
{
    FlightData f;
    // In the order of the rows, which the loop below relies on by index.
    const juce::String labels[] = { tr ("TYPE"), tr ("DRIFT"), tr ("THE 1"), tr ("MARKERS"), tr ("CHECK") };
    if (analysis == nullptr)
    {
        f.tempo = "---.--";
        f.tempoColour = colours::dim;
        for (size_t k = 0; k < f.rows.size(); ++k)
            f.rows[k] = { labels[k], "-", {}, k == 0 ? space::amber : light };
        return f;
    }

    const auto& grid = analysis->grid;
    const bool speech = grid.kind == Grid::speech;
    f.tempoColour = colours::gold;
    f.glow = 1.3f;
    f.tempo = speech ? tr ("FREE") : fixedText (grid.tempo, 2);
    f.brandFont = ! speech;
    f.showBpm = ! speech;

    f.rows[0] = { labels[0], kindText (grid.kind), grid.kind == Grid::fullTrack ? tr ("TRACK") : juce::String(), space::amber };

    f.rows[1] = { labels[1], {}, {}, grid.loose ? colours::gold : light };
    // The order matters: speech is named before looseness, and only a full track that isn't loose
    // has its tempo measured window by window.
    f.rows[1].value = speech ? tr ("no steady beat")
                             : grid.loose ? tr ("loose timing") : grid.kind == Grid::vocal ? tr ("steady") : tempoRange (grid);

    f.rows[2] = theOne (grid);
    f.rows[3] = markers (*analysis, spacing);
    f.rows[4] = checks (grid);
    return f;
}

} // namespace tc
