/*
 * Computes repaint flags and areas from plain values and draws nothing itself. tickRepaints
 * compares two ticks, while coreRepaint builds on emptyCore to bound the empty screen's pulse. The
 * constants below have to match what paint draws, or moving parts leave traces outside the
 * repainted area.
 */
#include "ui/main/TimerRepaints.h"

#include <algorithm>

namespace tc
{
namespace
{
// The pulse, the outer ring over the core and its stroke, the lines under it (see paint).
constexpr float swing = 5.0f, outerRing = 24.0f + 1.0f, linesFrom = 26.0f, linesTo = 58.0f + 22.0f, glow = 5.0f;
} // namespace

TickRepaints tickRepaints (const TickShown& before, const TickShown& now)
{
    if (before.track != now.track)
        return { true, true, true };
    TickRepaints r;
    // before.playing covers the tick on which playback stops: the rings must be cleared even if
    // the shown time is unchanged.
    r.zovoDrive = now.playing || before.playing || now.time != before.time;
    r.overview = now.track
              && (now.overviewPlayhead != before.overviewPlayhead || now.visibleStart != before.visibleStart
                  || now.visibleEnd != before.visibleEnd);
    r.launch = now.liveState != before.liveState || now.placement.clipOnOne != before.placement.clipOnOne
            || now.placement.toSelected != before.placement.toSelected;
    return r;
}

juce::Rectangle<float> playingRings (juce::Rectangle<int> playKey)
{
    // The outer ring's radius is 62, stroked 2 px wide.
    return juce::Rectangle<float> (126.0f, 126.0f).withCentre (playKey.toFloat().getCentre());
}

EmptyCore emptyCore (juce::Rectangle<float> screen)
{
    // At a height of 218 the base is (218 - 110) / 2 - 5 = 49 and the centre lies at min(85, 74) =
    // 74; from 248 up the base stays 64.
    const float base = std::clamp ((screen.getHeight() - 110.0f) / 2.0f - 5.0f, 24.0f, 64.0f);
    return { { screen.getCentreX(), std::min (screen.getCentreY() - 24.0f, screen.getBottom() - 90.0f - (base + 5.0f)) },
             base };
}

std::pair<juce::Rectangle<float>, juce::Rectangle<float>> coreRepaint (juce::Rectangle<float> screen, float textWidth)
{
    const auto core = emptyCore (screen);
    const float outer = core.base + swing + outerRing;
    const auto rings = juce::Rectangle<float> (core.centre.x - outer, core.centre.y - outer, 2.0f * outer, 2.0f * outer)
                           .getIntersection (screen);
    const float w = std::min (textWidth + 2.0f * glow, screen.getWidth());
    // The top takes the pulse at its smallest and the bottom at its largest. On that 218 px screen
    // the band runs from 139 to 213, and the rings, reaching 79 px from the centre, are clipped at
    // the top edge.
    const float top = core.centre.y + core.base - swing + linesFrom - glow, bottom = core.centre.y + core.base + swing + linesTo + glow;
    const auto lines = juce::Rectangle<float> (core.centre.x - w / 2.0f, top, w, bottom - top).getIntersection (screen);
    return { rings, lines };
}

} // namespace tc
