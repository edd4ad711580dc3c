#pragma once

#include "batch/Item.h"
#include "ui/common/StatusLine.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tc::batch
{

/** How many items are in each state, counted under the batch's lock. */
struct ListCounts
{
    int total = 0;
    int waiting = 0, warping = 0, warped = 0, notRead = 0;
    int toCheck = 0;     // warped full tracks with a check spot or an unsure 1
    bool usable = false; // some usable track
    bool waltz = false;  // some waltz

    int done() const noexcept { return warped + notRead; }
    bool busy() const noexcept { return waiting + warping > 0; }
};

ListCounts countItems (const std::vector<Item>& items);

/** What the progress line and bar read besides the list. */
struct Progress
{
    Job job = Job::none;
    double secondsPerTrack = 6.0;
    int index = 0, count = 0; // the Live Set or export job's track and its number of tracks
    double fraction = 0.0;    // done of the current track
};

/** "BATCH  ·  12 TRACKS". */
juce::String headerText (int tracks);

/** The seconds left while warping: secondsPerTrack x (waiting + 1 - fraction). */
double secondsLeft (double secondsPerTrack, int waiting, double fraction) noexcept;

/** "UNDER A MINUTE LEFT" below 60 s, else "ABOUT %1 MIN LEFT" with the minutes rounded up. */
juce::String timeLeftText (double seconds);

/** The progress line above the bar, per job. */
juce::String progressText (const ListCounts& counts, const Progress& progress);

/** The progress bar's fraction, limited to 0..1. */
double barFraction (const ListCounts& counts, const Progress& progress) noexcept;

/** One list row as drawn, copied under the lock. */
struct RowView
{
    juce::String name;         // the file's name without extension
    juce::Colour nameColour;
    bool notRead = false;      // then only the name and `check` (the reason) are drawn
    bool badge = false;        // the 3/4 badge
    juce::String tempo, one;   // "-" unless known
    juce::Colour oneColour;
    juce::String check;        // the CHECK column (or the reason a track wasn't read)
    juce::Colour checkColour;
};

RowView rowView (const Item& item);

/** The status after adding: `added` new items, `count` items in all, `leftOut` cut at 1000. */
StatusLine addStatus (int leftOut, int added, int count);

/** The status when a drop or a choice held no audio file. */
StatusLine noAudioStatus();

/** The status once a warping job has warped everything. */
StatusLine warpEndStatus (bool anyUsable);

/** The status after a Live Set job: a non-empty outcome (a failure, "Stopped.") in red;
    else the set's name with the placed count, and the left-out sentence, or where the
    report could not be written when `report` failed. */
StatusLine liveSetEndStatus (const juce::String& outcome, const juce::File& set, int placed, int leftOut,
                         const juce::Result& report);

/** The status after an export job into `folder`. */
StatusLine exportEndStatus (const juce::File& folder, int written, int notWritten, bool stopped,
                        const juce::Result& report);

/** The close question's message for a batch of `tracks` tracks (1 or more). */
juce::String closeQuestion (int tracks, bool jobRunning);

/** The notes of the option cards. */
StatusLine allAtNote (bool allAt, bool tempoValid);
juce::String meterNote (int card, bool threeOn);

} // namespace tc::batch
