#pragma once

#include "analysis/Analysis.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tc::batch
{

/** What the option cards hold, as plain values; the panel's controls show it. */
struct Controls
{
    juce::String setTempoText { "120" };    // ONE LIVE SET's tempo box
    juce::String allAtTempoText { "120" };  // AUDIO FILES' ALL AT box
    bool setTempoTyped = false;             // the user has edited the box: jobs leave it alone
    bool allAtTempoTyped = false;
    int gapBars = 8;                        // 0, 4, 8 or 16
    int markerSpacing = 0;                  // 0 every beat, 1 every bar, 2 every 8 bars
    bool aiff = false;                      // AIFF on, else WAV
    bool allAt = false;                     // ALL AT on, else OWN TEMPO
    bool waltzesInThree = false;            // both WALTZES pairs on 3/4, else on 4/4
};

/** The controls as a new panel starts them: "batchGap", "batchWaltzes", "batchTempo" and
    "exportFormat" from the store (each reader maps unknown values to its default), the
    tempo boxes at "120", every beat as marker spacing. */
Controls controlsFromSettings (const juce::PropertySet& store);

/** A tempo box's number: every "," read as ".", then the leading number of the text;
    0 when there is none (or it isn't finite). Locale-free. */
double tempoBoxValue (const juce::String& text);

/** 40 to 250 BPM. */
bool tempoValid (double bpm) noexcept;

/** GAP's item ids 1..4 and MARKERS' 1..3 against their values; unknown ids give the
    defaults (8 bars, every beat). */
int gapBarsForId (int id) noexcept;
int gapIdForBars (int bars) noexcept;
int spacingForId (int id) noexcept;
int idForSpacing (int spacing) noexcept;

/** What the enable rules look at. */
struct ControlInputs
{
    bool busy = false;        // some item waits or warps
    bool usable = false;      // some usable track
    bool waltz = false;       // some waltz
    bool jobRunning = false;
    bool autoZovo = true;
    Controls controls;
};

/** Visibility, enabled states and the STOP / GO ON caption. */
struct ControlState
{
    bool setWaltzesVisible = false;
    bool exportWaltzesVisible = false;
    bool saveSetEnabled = false;
    bool exportAllEnabled = false;
    bool allAtBoxEnabled = false;
    float allAtBoxAlpha = 0.4f;
    bool stopGoVisible = false;
    juce::String stopGoCaption; // translated "STOP" or "GO ON"

    bool operator== (const ControlState&) const = default;
};

ControlState controlState (const ControlInputs& in);

/** The tempo the boxes get after a warping job: the median of the usable non-speech
    tracks' tempos (the mean of the middle two for an even count), rounded half away from
    zero and at least 1; 120 without such a track. */
double suggestedTempo (const std::vector<Analysis>& tracks);

/** The number of list rows for the height the panel may take: 10 when that is unknown
    (0 or less), else the most of 5..10 that fit, else 4. */
int listRowsFor (int availableHeight, bool waltzRowsShown) noexcept;

} // namespace tc::batch
