/*
 * Packs a clip into the message for Live, working out from its warp markers which beats the file
 * starts and ends on. An unwarped clip sends no markers and leaves those beats at 0.
 */
#include "livelink/ZovoRequest.h"

#include "text/Translations.h"

#include <algorithm>
#include <cmath>

namespace tc::livelink
{
namespace
{
// Below this the lead-in before the 1 is a ragged start, not a bar of its own.
constexpr double tinyLeadIn = 0.05;

juce::var pair (const juce::var& a, const juce::var& b)
{
    juce::Array<juce::var> p;
    p.add (a);
    p.add (b);
    return p;
}
} // namespace

juce::var zovoRequest (const ClipSpec& clip, double firstWord, int setMeter, Placement placement, juce::String& error)
{
    const auto n = clip.markerTimes.size();
    // Two markers are the least that give a beats-per-second slope, and the indexing below relies
    // on n being at least 2.
    if (clip.warped && (n < 2 || clip.markerBeats.size() != n))
    {
        error = tr ("This track has fewer than two warp markers: nothing sent.");
        return {};
    }

    const double duration = clip.sampleRate > 0.0 ? (double) clip.lengthInSamples / clip.sampleRate : 0.0;
    double startBeat = 0.0, endBeat = 0.0;
    juce::Array<juce::var> markers;
    if (clip.warped)
    {
        const auto& t = clip.markerTimes;
        const auto& b = clip.markerBeats;
        // Extends the first pair's slope back to time 0: times 0.5 and 1.0 on beats 0 and 1 give 0
        // - 0.5 * 1 / 0.5 = -1, one beat of lead-in. The next line extends the last pair to the
        // file's end.
        startBeat = b[0] - t[0] * (b[1] - b[0]) / (t[1] - t[0]);
        endBeat = b[n - 1] + (duration - t[n - 1]) * (b[n - 1] - b[n - 2]) / (t[n - 1] - t[n - 2]);
        for (size_t i = 0; i < n; ++i)
            markers.add (pair (t[i], b[i]));
    }

    const int m = clip.beatsPerBar == 3 ? 3 : 4;
    double leadIn = std::isnan (startBeat) ? 0.0 : std::max (0.0, -startBeat);
    if (clip.warped && placement.clipOnOne && leadIn < tinyLeadIn)
        leadIn = 0.0;
    // Rounds the lead-in up to whole bars: with m = 4, 5 beats give 8 and 4 give 4. The 1e-9 keeps
    // rounding noise just above a full bar from adding another.
    const double barBeat = leadIn > 0.0 ? std::ceil (leadIn / m - 1e-9) * m : 0.0;

    auto* o = new juce::DynamicObject();
    o->setProperty ("cmd", "zovo");
    o->setProperty ("path", clip.file.getFullPathName());
    o->setProperty ("name", clip.name);
    o->setProperty ("warped", clip.warped);
    o->setProperty ("zovo_mode", clip.zovoMode);
    o->setProperty ("markers", markers);
    o->setProperty ("start_beat", startBeat);
    o->setProperty ("end_beat", endBeat);
    o->setProperty ("bar_beat", barBeat);
    o->setProperty ("first_sound", firstWord);
    if (clip.warped)
    {
        o->setProperty ("time_signature", pair (m, 4));
        if (setMeter == 3 || setMeter == 4)
            o->setProperty ("set_signature", pair (setMeter, 4));
        if (placement.clipOnOne)
            o->setProperty ("clip_start", "one");
    }
    if (placement.toSelected)
        o->setProperty ("target", "selected");
    if (! clip.warped)
        o->setProperty ("speech_on_bar", true);
    return juce::var (o);
}

} // namespace tc::livelink
