#pragma once

#include "analysis/Analysis.h"
#include "ui/common/StatusLine.h"

#include <functional>
#include <optional>
#include <utility>

/* What the hand-over derives from a fresh analysis besides the player's share: the
   track's length, the first view and the status line; what a failed one says; which of
   the window's launch keys the track allows. Pure. */
namespace tc
{

/** Seconds of the analysed file: length / rate, 0 when the rate is not above 0. */
double durationOf (const Analysis& analysis);

/** The first visible range in track seconds, from one bar before the 1 to seven bars
    after it; nullopt for a grid with fewer than 2 beats or no tempo. */
std::optional<std::pair<double, double>> firstView (const Grid& grid);

/** The status line for an installed grid, in the current language. */
StatusLine analysisStatus (const Grid& grid);

/** The status line of a file that didn't open, in red: its name, why, and the track that
    stays open (empty: none); the first of those forms that `fits`, shorter ones leaving out
    the track, then the name; the error alone when none fits. */
StatusLine openFailure (const juce::String& fileName, const juce::String& error, const juce::String& stillOpen,
                        const std::function<bool (const juce::String&)>& fits);

/** Which of SEND TO ABLETON, SAVE LIVE SET and EXPORT AUDIO can be pressed: each needs an
    installed track, SAVE LIVE SET no save running, EXPORT AUDIO no export running. */
struct LaunchKeys
{
    bool send = false, save = false, exportAudio = false;
    bool operator== (const LaunchKeys&) const = default;
};
LaunchKeys launchKeys (bool trackOpen, bool saving, bool exporting);

} // namespace tc
