/*
 * Settles the meter, target file and status texts of an export without rendering anything itself.
 * The functions keep no state. Those that must fit a line take a `fits` test from the caller and
 * shorten the text until it passes or nothing more may go.
 */
#include "ui/main/ExportFlow.h"

#include "analysis/Analysis.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/export/ExportPanel.h"
#include "ui/main/SaveFlow.h"

#include <algorithm>
#include <cmath>

namespace tc::exportflow
{

// A 3 chosen for a song that doesn't count in three still gives 4.
int exportMeter (int chosenMeter, const Analysis& analysis)
{
    return chosenMeter == 3 && saveflow::countsInThree (analysis) ? 3 : 4;
}

juce::File freeTarget (const juce::File& folder, const Analysis& analysis, double bpm, audioexport::Format format)
{
    for (int n = 1; n <= 999; ++n)
    {
        const auto candidate = folder.getChildFile (audioexport::fileName (analysis, bpm, format, n));
        if (! candidate.exists())
            return candidate;
    }
    return {};
}

juce::String exportingText (double bpm, double fraction)
{
    // Rounded down after clamping: 0.999 shows 99 and 1.2 shows 100.
    const int percent = (int) std::floor (100.0 * std::clamp (fraction, 0.0, 1.0));
    return tr ("Exporting at %1 BPM: %2 %", audioexport::tempoText (bpm), juce::String (percent));
}

StatusLine doneLine (double bpm, int introBars, int meter, const exportdialog::OddBars& oddBars,
                     const std::function<bool (const juce::String&)>& fits)
{
    const auto bpmText = audioexport::tempoText (bpm);
    if (oddBars.empty())
        return { ExportPanel::doneText (bpmText, introBars, meter), space::colours::green };

    auto text = ExportPanel::doneText (bpmText, introBars, meter, oddBars, 2);
    // With a single odd bar a limit of 1 would list the same bar, so only two or more are tried
    // again.
    if (oddBars.size() >= 2 && fits && ! fits (text))
        text = ExportPanel::doneText (bpmText, introBars, meter, oddBars, 1);
    return { text, space::amber };
}

juce::String withFolderFitted (const juce::String& text, const juce::File& folder,
                               const std::function<bool (const juce::String&)>& fits)
{
    const auto path = folder.getFullPathName();
    if (! fits || fits (text) || path.isEmpty() || ! text.contains (path))
        return text;

    auto parts = juce::StringArray::fromTokens (path, "/", "");
    parts.removeEmptyStrings();
    auto shortest = text;
    // For /home/a/Sessions/Final, drop 1 gives "…/a/Sessions/Final" and drop 3, the last,
    // "…/Final", returned even if it still doesn't fit.
    for (int drop = 1; drop < parts.size(); ++drop)
    {
        shortest = text.replace (path, juce::String::fromUTF8 ("\xe2\x80\xa6/") + parts.joinIntoString ("/", drop));
        if (fits (shortest))
            break;
    }
    return shortest;
}

} // namespace tc::exportflow
