#pragma once

#include "analysis/Analysis.h"

#include <juce_core/juce_core.h>

namespace tc::batch
{

/** At most this many tracks in one batch, and in one Live Set. */
constexpr int maxTracks = 1000;
constexpr int maxSetTracks = 200;

/** One track of the batch list. */
struct Item
{
    enum State : int
    {
        waiting = 0,
        warping = 1,
        warped = 2,
        notRead = 3
    };

    juce::File file;
    /** Default (no beats, no error) until warped; then the result without its samples and
        model output, and afterwards the grid follows the main window's edits. */
    Analysis analysis;
    int state = waiting;
};

/** The one job a batch runs at a time. */
enum class Job : int
{
    none = 0,
    zovo = 1,
    liveSet = 2,
    exportAudio = 3
};

/** An analysis that succeeded with at least 2 beats (speech included). */
bool usable (const Analysis& analysis) noexcept;

/** A warped item with a usable analysis. */
bool usableTrack (const Item& item) noexcept;

/** A usable track in 3/4 that is not speech. */
bool isWaltz (const Item& item) noexcept;

/** Frees the samples and the model output: nothing of the batch reads them (its jobs read
    the files, the main window analyses afresh), and 1000 tracks would otherwise hold
    tens of gigabytes. */
void dropBulk (Analysis& analysis) noexcept;

/** What a freshly analysed grid takes over from the grid a batch item holds for the same
    file, when both have as many beats: the meter, the 1s and their vote shares; and when
    the item's edits started from this very analysis (its snapshot within 1e-6 s of every
    fresh beat), also its moved beats with their snapshot, checks and tempo. Returns false,
    changing nothing, when the beat counts differ. */
bool takeEdits (const Grid& held, Grid& fresh);

} // namespace tc::batch
