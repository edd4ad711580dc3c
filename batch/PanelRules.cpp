/*
 * Holds the batch panel's decisions as functions of plain values, apart from any component. Text
 * from the tempo boxes becomes a number, that number is checked against the valid range, and
 * controlState combines the result with the batch's state to say what is shown and enabled. The
 * other functions map menu ids to values, propose a tempo from the tracks and choose the list's
 * height.
 */
#include "batch/PanelRules.h"

#include "services/Settings.h"
#include "text/Translations.h"
#include "batch/Item.h"
#include "batch/PanelLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tc::batch
{

Controls controlsFromSettings (const juce::PropertySet& store)
{
    Controls c;
    c.gapBars = settings::batchGap (store);
    c.waltzesInThree = settings::batchWaltzes (store) == 3;
    c.allAt = settings::batchTempoOne (store);
    c.aiff = settings::exportFormat (store) == 1;
    return c;
}

double tempoBoxValue (const juce::String& text)
{
    // from_chars skips no leading white space, hence the trim. "128,5" becomes "128.5" and gives
    // 128.5; "120 bpm" gives 120, as parsing stops at the blank.
    const auto s = text.replaceCharacter (',', '.').trimStart().toStdString();
    double v = 0.0;
    const auto r = std::from_chars (s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan"; the finite test turns these into 0, which
    // tempoValid rejects.
    return r.ec == std::errc() && std::isfinite (v) ? v : 0.0;
}

bool tempoValid (double bpm) noexcept { return bpm >= 40.0 && bpm <= 250.0; }

int gapBarsForId (int id) noexcept { return id == 1 ? 0 : id == 2 ? 4 : id == 4 ? 16 : 8; }
int gapIdForBars (int bars) noexcept { return bars == 0 ? 1 : bars == 4 ? 2 : bars == 16 ? 4 : 3; }
int spacingForId (int id) noexcept { return id == 2 ? 1 : id == 3 ? 2 : 0; }
int idForSpacing (int spacing) noexcept { return spacing == 1 ? 2 : spacing == 2 ? 3 : 1; }

ControlState controlState (const ControlInputs& in)
{
    const auto& c = in.controls;
    // Shared by both big buttons: nothing may be waiting or warping, no job may run, and at least
    // one track must be usable.
    const bool idle = ! in.busy && ! in.jobRunning && in.usable;

    ControlState s;
    s.setWaltzesVisible = in.waltz;
    s.exportWaltzesVisible = in.waltz && ! c.aiff;
    s.saveSetEnabled = idle && tempoValid (tempoBoxValue (c.setTempoText));
    // The ALL AT box's text counts only while ALL AT is on; with OWN TEMPO an invalid number there
    // blocks nothing.
    s.exportAllEnabled = idle && (! c.allAt || tempoValid (tempoBoxValue (c.allAtTempoText)));
    s.allAtBoxEnabled = c.allAt;
    s.allAtBoxAlpha = c.allAt ? 1.0f : 0.4f;
    s.stopGoCaption = in.jobRunning ? tr ("STOP") : tr ("GO ON");
    // GO ON shows when no job runs but items still wait and autoZovo is off the hook only if
    // false: with autoZovo false the button appears during a job alone.
    s.stopGoVisible = in.jobRunning || (in.busy && in.autoZovo);
    return s;
}

double suggestedTempo (const std::vector<Analysis>& tracks)
{
    std::vector<double> tempos;
    for (const auto& a : tracks)
        if (usable (a) && a.grid.kind != Grid::speech)
            tempos.push_back (a.grid.tempo);
    if (tempos.empty())
        return 120.0;

    std::sort (tempos.begin(), tempos.end());
    const auto n = tempos.size();
    // Needs the sorted order and a non-empty list. Tempos 100, 121, 124 and 128 give (121 + 124) /
    // 2 = 122.5, which rounds to 123.
    const double median = n % 2 == 1 ? tempos[n / 2] : 0.5 * (tempos[n / 2 - 1] + tempos[n / 2]);
    return std::max (1.0, std::round (median));
}

int listRowsFor (int availableHeight, bool waltzRowsShown) noexcept
{
    if (availableHeight <= 0)
        return 10;
    const int base = panelBaseHeight (waltzRowsShown);
    // Counting down makes the first fit the largest. With 200 px above the base height, 8 rows
    // need 208 and 7 need 182, so 7 is returned.
    for (int n = 10; n >= 5; --n)
        if (base + rowHeight * n <= availableHeight)
            return n;
    return 4;
}

} // namespace tc::batch
