/*
 * Turns an analysis into the clip description for its audio file. Speech becomes an unwarped clip
 * with two markers; other grids get markers at chosen beats, counted from the 1.
 */
#include "writers/MainClip.h"

#include "writers/MarkerChoice.h"

namespace tc
{

ClipSpec mainClip (const Analysis& analysis, const juce::File& audio, int zovoMode,
                   MarkerSpacing spacing, double speechTempo)
{
    ClipSpec clip;
    clip.file = audio;
    clip.name = analysis.file.getFileNameWithoutExtension();
    clip.lengthInSamples = analysis.lengthInSamples;
    clip.sampleRate = analysis.sampleRate;
    clip.zovoMode = zovoMode;
    clip.colour = 26;

    const auto& grid = analysis.grid;
    const double d = analysis.sampleRate > 0.0 ? (double) analysis.lengthInSamples / analysis.sampleRate : 0.0;

    if (grid.kind == Grid::speech)
    {
        const double f = grid.firstWord;
        clip.warped = false;
        clip.markerTimes = { 0.0, d };
        // A straight line with beat 0 at the first word: at 120 BPM, f = 2 and d = 62 give beats
        // -4 and 120.
        clip.markerBeats = { speechTempo * (0.0 - f) / 60.0, speechTempo * (d - f) / 60.0 };
        return clip;
    }

    clip.beatsPerBar = grid.beatsPerBar == 3 ? 3 : 4;
    for (const int i : markerBeats (grid, spacing, d))
    {
        clip.markerTimes.push_back (grid.beats[(size_t) i]);
        // With the 1 at index 2, beat 0 becomes -2.
        clip.markerBeats.push_back ((double) (i - grid.one));
    }
    for (const auto& odd : grid.oddBars())
        clip.oddBars.emplace_back ((double) (odd.firstBeat - grid.one), odd.beats);
    return clip;
}

} // namespace tc
