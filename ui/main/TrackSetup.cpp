/*
 * Turns a fresh analysis, or a failure to open one, into values the window can show: length, first
 * view, status line and key states. No state is kept between calls. Both status functions try
 * their cases in order and return the first that applies, so the order decides what the user
 * reads.
 */
#include "ui/main/TrackSetup.h"

#include "space/Colours.h"
#include "text/Translations.h"

#include <algorithm>
#include <cmath>

namespace tc
{

double durationOf (const Analysis& analysis)
{
    return analysis.sampleRate > 0.0 ? (double) analysis.lengthInSamples / analysis.sampleRate : 0.0;
}

std::optional<std::pair<double, double>> firstView (const Grid& grid)
{
    // Written as a negated comparison so that a NaN tempo is refused as well.
    if (grid.beats.size() < 2 || ! (grid.tempo > 0.0))
        return std::nullopt;
    // At 120 BPM with a meter of 4 a bar lasts 2 s; with the 1 at 0.5 s the view is -1.5 to 14.5
    // s, so it can start before the track does.
    const double bar = grid.meter() * 60.0 / grid.tempo;
    const double one = grid.timeAtBeat (0.0);
    return std::pair { one - bar, one + 7.0 * bar };
}

StatusLine analysisStatus (const Grid& grid)
{
    namespace colours = space::colours;
    const juce::String tempo (grid.tempo, 2);

    if (grid.kind == Grid::speech)
        return { tr ("A speech: no steady beat. Zovo off, first word on the 1."), colours::gold };
    // Comes before the checks, so a loose grid's line doesn't mention its spots to check.
    if (grid.loose)
        return { tr ("Warped at %1 BPM, but the timing is loose: some parts drift off the beat. Check them in Live.", tempo),
                 colours::gold };
    if (grid.checks.empty())
        return { tr ("Warped: %1 BPM, the 1 at %2 s.", tempo, juce::String (grid.timeAtBeat (0.0), 2)), colours::green };

    const auto spots = grid.checks.size() == 1 ? tr ("1 spot") : tr ("%1 spots", juce::String ((int) grid.checks.size()));
    return { tr ("Warped: %1 BPM. Tactora is less sure of %2: listen there first (CHECK > NEXT).", tempo, spots),
             colours::gold };
}

StatusLine openFailure (const juce::String& fileName, const juce::String& error, const juce::String& stillOpen,
                        const std::function<bool (const juce::String&)>& fits)
{
    juce::StringArray forms;
    if (stillOpen.isNotEmpty())
        forms.add (tr ("%1 didn't open: %2 %3 stays open.", fileName, error, stillOpen));
    forms.add (tr ("%1 didn't open: %2", fileName, error));
    // Longest form first; without a `fits` function the first one is taken.
    for (const auto& form : forms)
        if (! fits || fits (form))
            return { form, space::colours::alert };
    return { error, space::colours::alert };
}

LaunchKeys launchKeys (bool trackOpen, bool saving, bool exporting)
{
    return { trackOpen, trackOpen && ! saving, trackOpen && ! exporting };
}

} // namespace tc
