#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tc
{

/** Which beats become warp markers. Passed as a plain int; any value other than 0 and 1
    acts as every8Bars. */
enum MarkerSpacing : int
{
    everyBeat = 0,
    everyBar = 1,
    every8Bars = 2
};

/** One clip on one Live track. Beat numbers count from the clip's 1 (beat 0) and may be
    negative or fractional; times are seconds from the start of the audio file. */
struct ClipSpec
{
    juce::File file;
    juce::String name;
    std::vector<double> markerTimes;   // strictly ascending
    std::vector<double> markerBeats;   // same count as markerTimes
    int64_t lengthInSamples = 0;
    double sampleRate = 44100.0;
    int zovoMode = 4;                  // Live's warp-mode number
    int colour = 20;                   // Live's colour index
    bool muted = false;
    bool warped = true;
    double loopLength = 0.0;           // beats; 0 plays the file once
    double volume = 1.0;               // linear gain
    int beatsPerBar = 4;               // 3 or 4
    std::vector<std::pair<double, int>> oddBars;   // (first beat, length in beats), in beat order
    bool startOnTheOne = false;
};

/** The beat number the warp markers give to a time in seconds, extending the first and
    last marker intervals beyond the ends. Needs at least two markers with strictly
    ascending times. */
double clipBeatAt (const ClipSpec& clip, double seconds);

/** The beat at which the audio begins, clipBeatAt (clip, 0). */
double clipStartBeat (const ClipSpec& clip);

/** The beat at which the audio ends: clipBeatAt at the file's duration. */
double clipEndBeat (const ClipSpec& clip);

/** The file's duration in seconds, 0 when the rate is not above 0. */
double clipDuration (const ClipSpec& clip);

} // namespace tc
