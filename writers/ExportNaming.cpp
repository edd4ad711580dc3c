/*
 * Builds the names and bar numbers that go with an export, from an analysis and a tempo. File
 * names pass through one byte-limited joiner, so a long track name gives way while the tempo, copy
 * number and extension survive. The count from introBars serves as the offset in dawOddBars, so
 * both need the same meter for the bar numbers to match the exported file.
 */
#include "writers/ExportNaming.h"

#include "text/LocaleFreeNumbers.h"
#include "text/Translations.h"

#include <cmath>

namespace tc
{
namespace
{
constexpr size_t maxNameBytes = 255;

// A failed analysis, a speech grid, fewer than two beats or no tempo count as no grid; introBars
// then gives 0 and dawOddBars an empty list.
bool hasBeatGrid (const Analysis& a)
{
    return a.error.isEmpty() && a.grid.beats.size() >= 2 && a.grid.kind != Grid::speech && a.grid.tempo > 0.0;
}
} // namespace

juce::String fittedFileName (const juce::String& stem, const juce::String& suffix)
{
    const auto suffixBytes = suffix.getNumBytesAsUTF8();
    if (stem.getNumBytesAsUTF8() + suffixBytes <= maxNameBytes)
        return stem + suffix;

    const size_t budget = suffixBytes < maxNameBytes ? maxNameBytes - suffixBytes : 0;
    juce::String cut;
    size_t used = 0;
    for (auto p = stem.getCharPointer(); ! p.isEmpty();)
    {
        // Whole characters are taken while they fit: with a budget of 250 bytes, 249 used and a
        // two-byte character next, the loop stops at 249.
        const auto c = p.getAndAdvance();
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (used + bytes > budget)
            break;
        cut += juce::String::charToString (c);
        used += bytes;
    }
    return cut.trimEnd() + suffix;
}

namespace audioexport
{

juce::String tempoText (double bpm)
{
    // 123.996 becomes 124 and prints without decimals; 123.456 prints as 123.46.
    const double v = std::round (bpm * 100.0) / 100.0;
    if (std::abs (v - std::round (v)) < 1e-9)
        return fixedText (v, 0);
    return fixedText (v, 2);
}

juce::String fileName (const Analysis& analysis, double bpm, Format format)
{
    return fileName (analysis, bpm, format, 1);
}

juce::String fileName (const Analysis& analysis, double bpm, Format format, int n)
{
    juce::String suffix = " (Tactora " + tempoText (bpm) + " BPM)";
    if (n > 1)
        suffix << " (" << n << ")";
    suffix << (format == Format::wav ? ".wav" : ".aif");
    return fittedFileName (analysis.file.getFileNameWithoutExtension(), suffix);
}

int introBars (const Analysis& analysis, int meter)
{
    if (! hasBeatGrid (analysis))
        return 0;

    const double c = analysis.grid.beatAtTime (0.0);
    if (! (c < -0.05))
        return 0;

    const int m = (meter == 3 || meter == 4) ? meter : analysis.grid.meter();
    // A partial bar counts as a whole one: 9 beats before the 1 in 4/4 give ceil (2.25) = 3. The
    // 1e-9 keeps a tiny rounding error on exactly 8 beats from adding a third bar.
    return (int) std::ceil (-c / m - 1e-9);
}

std::vector<std::pair<juce::int64, int>> dawOddBars (const Analysis& analysis, int meter, int introBars)
{
    std::vector<std::pair<juce::int64, int>> out;
    if (! hasBeatGrid (analysis))
        return out;

    const auto& g = analysis.grid;
    if ((unsigned) meter >= 3 && meter != g.beatsPerBar)
        return out;

    for (const auto& odd : g.oddBars())
    {
        // An index of 4 from barAndBeat with 2 intro bars becomes bar 7.
        const auto bar = g.barAndBeat ((juce::int64) odd.firstBeat - g.one).first;
        out.emplace_back (bar + std::max (introBars, 0) + 1, odd.beats);
    }
    return out;
}

juce::String oddBarsList (const std::vector<std::pair<juce::int64, int>>& bars, size_t max)
{
    const int language = currentLanguage();
    const juce::String separator = (language == 2 || language == 3) ? juce::String (juce::CharPointer_UTF8 ("\xe3\x80\x81"))
                                                                     : juce::String (", ");
    juce::StringArray items;
    for (size_t i = 0; i < std::min (max, bars.size()); ++i)
        items.add (tr ("bar %1 in %2", juce::String (bars[i].first), juce::String (bars[i].second) + "/4"));

    auto text = items.joinIntoString (separator);
    if (bars.size() > max)
        text += separator + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    return text;
}

} // namespace audioexport
} // namespace tc
