#pragma once

#include "analysis/Analysis.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tc
{

/** A file name that fits the file system's limit of 255 bytes of UTF-8: the stem is cut
    at a character boundary, the suffix (tempo text, extension) is kept whole. */
juce::String fittedFileName (const juce::String& stem, const juce::String& suffix);

namespace audioexport
{

/** The exported file's type; any value other than wav is AIFF. */
enum class Format : int
{
    wav = 0,
    aiff = 1
};

/** A tempo for names and messages: a whole number when it rounds to one at two decimals,
    else exactly two decimals. Locale-free. */
juce::String tempoText (double bpm);

/** "Track (Tactora 124 BPM).wav" or ".aif", shortened to fit the file system. */
juce::String fileName (const Analysis& analysis, double bpm, Format format);

/** The name of the n-th export of a track at one tempo: fileName for n <= 1, else with
    " (n)" before the extension, "Track (Tactora 124 BPM) (2).wav", the track's name
    shortened so the whole still fits the file system. */
juce::String fileName (const Analysis& analysis, double bpm, Format format, int n);

/** The whole bars of audio before the 1 that an export with the intro carries.
    meter 3 or 4 forces a meter; any other value means the grid's own. */
int introBars (const Analysis& analysis, int meter);

/** The bars of unusual length as (1-based bar number in the exported file, length in
    beats). Empty when a forced meter differs from the grid's. */
std::vector<std::pair<juce::int64, int>> dawOddBars (const Analysis& analysis, int meter, int introBars);

/** "bar 5 in 5/4, bar 9 in 3/4", at most max items, then "…" when some were left out. */
juce::String oddBarsList (const std::vector<std::pair<juce::int64, int>>& bars, size_t max);

} // namespace audioexport
} // namespace tc
