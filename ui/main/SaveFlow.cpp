/*
 * Turns an analysis, a chosen file or an answer into the texts, names and numbers a Live Set save
 * needs, keeping no state between calls. For a song that passes countsInThree, meterForAnswer
 * turns the answer to waltzQuestion into the meter oddBarsInSet takes, and that count picks the
 * wording of savedText. setFile settles the set's name, from which audioFolder derives the WAV
 * folder.
 */
#include "ui/main/SaveFlow.h"

#include "analysis/Analysis.h"
#include "text/Translations.h"
#include "writers/ExportNaming.h"

#include <algorithm>
#include <cmath>

namespace tc::saveflow
{

bool countsInThree (const Analysis& a)
{
    return a.error.isEmpty() && a.grid.beats.size() >= 2 && a.grid.kind != Grid::speech && a.grid.beatsPerBar == 3;
}

SetMeterAsk waltzQuestion()
{
    SetMeterAsk ask;
    ask.title = tr ("SAVE LIVE SET");
    ask.message = tr ("This song counts in 3 (a waltz). Save the Live Set in 4/4 or in 3/4?") + "\n\n"
                + tr ("4/4: the song plays in time in a 4/4 set, its first 1 on a bar line. 3/4: the whole set counts "
                      "in 3.");
    ask.button1 = "4/4";
    ask.button2 = "3/4";
    ask.button3 = tr ("CANCEL");
    return ask;
}

std::optional<int> meterForAnswer (int answer)
{
    if (answer == 1)
        return 4;
    if (answer == 2)
        return 3;
    return std::nullopt;
}

livelink::Box replaceQuestion (const juce::File& set)
{
    return { livelink::Box::Icon::question, tr ("SAVE LIVE SET"), tr ("%1 is already there. Replace it?", set.getFileName()),
             { tr ("REPLACE"), tr ("CANCEL") } };
}

juce::File startFolder (const juce::File& exportFolder, const juce::File& defaultFolder)
{
    return exportFolder.getFullPathName().isNotEmpty() && exportFolder.isDirectory() ? exportFolder : defaultFolder;
}

juce::File proposedSet (const juce::File& folder, const juce::File& track)
{
    return folder.getChildFile (fittedFileName (track.getFileNameWithoutExtension(), " [Tactora].als"));
}

juce::File setFile (const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase (".als"))
        return chosen;
    // The whole chosen name is the stem: cutting at its last dot would turn "Live 1.2" into "Live
    // 1.als".
    return chosen.getSiblingFile (fittedFileName (chosen.getFileName(), ".als"));
}

juce::File audioFolder (const juce::File& set)
{
    const auto name = set.getFileName();
    // The 4 characters are ".als" in any case, so "Song.ALS" gives "Song Audio".
    const auto stem = name.endsWithIgnoreCase (".als") ? name.dropLastCharacters (4) : name;
    return set.getSiblingFile (fittedFileName (stem, " Audio"));
}

int oddBarsInSet (const Analysis& a, int meter)
{
    const auto& g = a.grid;
    if (a.error.isNotEmpty() || g.beats.size() < 2 || g.kind == Grid::speech)
        return 0;
    // A grid that isn't in 3 counts as 4 here.
    const int own = g.beatsPerBar == 3 ? 3 : 4;
    // A song in 3 saved in 4/4 gives 0 however many odd bars its grid has, so savedText then names
    // the file instead.
    return meter == own ? (int) g.oddBars().size() : 0;
}

juce::String savedText (int oddBars, const juce::String& setFileName)
{
    if (oddBars == 1)
        return tr ("Saved: open it in Live. The odd bar gets its own meter, so every 1 is on a bar line.");
    if (oddBars >= 2)
        return tr ("Saved: open it in Live. %1 odd bars get their own meter, so every 1 is on a bar line.",
                   juce::String (oddBars));
    return tr ("Saved %1: open it in Live.", setFileName);
}

juce::String savingText (double fraction)
{
    // Rounded down, so 0.999 shows 99 and 100 appears only once the fraction reaches 1.
    const int percent = (int) std::floor (100.0 * std::clamp (fraction, 0.0, 1.0));
    return tr ("Saving the Live Set: %1 %", juce::String (percent));
}

} // namespace tc::saveflow
