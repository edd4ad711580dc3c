/*
 * Carries out one send in stages that each need the one before: a playable file, a clip built on
 * it, and a request that is sent and waited for. A failure before the request returns at once,
 * without contacting Live.
 */
#include "livelink/SendJob.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "livelink/ZovoRequest.h"
#include "writers/MainClip.h"
#include "writers/PlayableFile.h"

namespace tc::livelink
{
namespace
{
constexpr int zovoMode = 4;
constexpr double speechTempo = 124.0;
} // namespace

juce::File sendFolder()
{
    return defaultExportFolder().getChildFile ("Audio");
}

Reply sendTrack (const Analysis& analysis, const SendOptions& options, const ShouldStop& shouldStop)
{
    Reply failed;
    const auto audio = playableFile (analysis, options.folder, failed.error);
    if (audio == juce::File())
        return failed;

    auto clip = mainClip (analysis, audio, zovoMode, options.spacing, speechTempo);
    // An unwarped clip keeps this off whatever the placement asks, just as zovoRequest writes
    // "clip_start" for warped clips alone.
    clip.startOnTheOne = options.placement.clipOnOne && clip.warped;
    const auto message = zovoRequest (clip, analysis.grid.firstWord, options.setMeter, options.placement, failed.error);
    if (message.isVoid())
        return failed;
    return request (message, options.answerTimeoutMs, options.port, shouldStop);
}

} // namespace tc::livelink
