#pragma once

#include "services/LivelinkPlacement.h"
#include "livelink/Request.h"
#include "writers/ClipSpec.h"

namespace tc
{
struct Analysis;
}

namespace tc::livelink
{

/** Where audio copies for Live go: the Music folder's "Tactora/Audio". */
juce::File sendFolder();

struct SendOptions
{
    MarkerSpacing spacing = everyBeat;
    int setMeter = 0;            // 3 or 4 switches the Live Set's meter; 0 leaves it
    Placement placement;
    juce::File folder = sendFolder();
    int port = scriptPort;
    int answerTimeoutMs = 120000; // how long Live has to answer the "zovo" request
};

/** The send of SEND TO ABLETON once its checks have passed: the file Live can play
    (a WAV copy in options.folder when Live doesn't read the track's format), the clip
    (warp mode 4, speech at 124 BPM), and the "zovo" request with options.answerTimeoutMs to answer.
    A copy or clip that can't be made gives a not-reached reply carrying its reason.
    Blocks for up to about two minutes: run it off the message thread; shouldStop is
    polled while waiting. */
Reply sendTrack (const Analysis& analysis, const SendOptions& options, const ShouldStop& shouldStop = {});

} // namespace tc::livelink
