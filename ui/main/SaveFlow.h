#pragma once

#include "livelink/SendDecisions.h"
#include "ui/main/SetMeterAsk.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tc
{
struct Analysis;
}

/* What SAVE LIVE SET decides without a window: where the chooser starts and what it
   proposes, the file the set really becomes, the questions it asks and what their answers
   mean, and the line the status shows afterwards. Texts come translated. Pure. */
namespace tc::saveflow
{

/** No error, at least 2 beats, not speech, bars of 3: the save asks in which meter. */
bool countsInThree (const Analysis& analysis);

/** The question for a song in 3: "4/4" answers 1, "3/4" answers 2, CANCEL answers 0. */
SetMeterAsk waltzQuestion();

/** The set's meter for an answer to the waltz question: 1 gives 4, 2 gives 3; any other
    answer (CANCEL, Escape) saves nothing. */
std::optional<int> meterForAnswer (int answer);

/** Before replacing a set the chooser didn't ask about: REPLACE answers 1, CANCEL 0. */
livelink::Box replaceQuestion (const juce::File& set);

/** Where the chooser starts: the export folder when its path is set and it is an existing
    folder, else the default. */
juce::File startFolder (const juce::File& exportFolder, const juce::File& defaultFolder);

/** The proposed set in `folder`: the track's name without extension, then " [Tactora].als",
    the name shortened so the whole fits the file system's 255 bytes. */
juce::File proposedSet (const juce::File& folder, const juce::File& track);

/** The file a chosen name becomes: ".als" is appended when the name doesn't end in it (in
    any case), so "Live 1.2" becomes "Live 1.2.als" and a name's dots stay. */
juce::File setFile (const juce::File& chosen);

/** The folder for the set's WAV copies: beside the set, named after it without ".als",
    then " Audio", shortened to fit. */
juce::File audioFolder (const juce::File& set);

/** The odd bars a set in `meter` (3 or 4) gets: the grid's when the track has no error, at
    least 2 beats, is not speech and `meter` is its own; else 0. */
int oddBarsInSet (const Analysis& analysis, int meter);

/** The green line once the set is written. */
juce::String savedText (int oddBars, const juce::String& setFileName);

/** The amber line while the save runs, the copied fraction in [0, 1] as whole percent. */
juce::String savingText (double fraction);

} // namespace tc::saveflow
