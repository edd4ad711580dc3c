/*
 * Lays out and draws the lamp, its caption and the line under the send button. The layout is
 * computed apart from the painting, from the panel's rectangle and the title's width alone, and
 * drawLaunch measures that title in the current language.
 */
#include "ui/main/LaunchPanel.h"

#include "space/Colours.h"
#include "space/Fonts.h"
#include "text/Translations.h"

#include <algorithm>

namespace tc
{
namespace
{
constexpr float titleHeight = 10.5f;
const juce::Colour lampOff { 0xFF3A2A1F };
const juce::Colour halo { 0x4C8FE07A };
} // namespace

LaunchLamp launchLamp (juce::Rectangle<float> launch, float titleWidth)
{
    const float x = launch.getX(), y = launch.getY();
    // A panel 50 px high leaves 14; from 56 px on it stays at 20, and below 36 it is 0.
    const float lampH = std::clamp (launch.getHeight() - 36.0f, 0.0f, 20.0f);
    const float ly = y + 18.0f;
    const juce::Point<float> c (x + 24.0f, ly + lampH / 2.0f);

    LaunchLamp l;
    // c.x is the lamp's left edge, not its centre: the halo reaches 3 px beyond the 8 px lamp on
    // each side.
    l.halo = { c.x - 3.0f, c.y - 7.0f, 14.0f, 14.0f };
    l.lamp = { c.x, c.y - 4.0f, 8.0f, 8.0f };
    // The title plate starts 19 px plus its own width (title + 28) in from the right edge.
    const int left = juce::roundToInt (c.x + 14.0f);
    // With x 0, width 300 and a title 50 wide, the caption runs from 38 to 300 - 19 - 78 - 6 =
    // 197. A panel too narrow for that gets width 0, not a negative one.
    const int right = juce::roundToInt (x + launch.getWidth() - 19.0f - (titleWidth + 28.0f) - 6.0f);
    l.caption = { left, juce::roundToInt (ly), std::max (right - left, 0), juce::roundToInt (lampH) };
    return l;
}

juce::String lampCaption (int liveState)
{
    return liveState == 1 ? tr ("LIVE ONLINE") : tr ("LIVE OFFLINE");
}

juce::String placementLine (livelink::Placement placement)
{
    return placement.toSelected ? tr ("Onto the track selected in Live") : tr ("A new audio track in your open Live Set");
}

void drawLaunch (juce::Graphics& g, juce::Rectangle<float> launch, juce::Rectangle<int> sendButton, int liveState,
                 livelink::Placement placement)
{
    const bool online = liveState == 1;
    const auto l = launchLamp (launch, space::textWidth (space::font (titleHeight), tr ("LAUNCH")));
    // The halo is painted first so that the lamp lies on top of it.
    if (online)
    {
        g.setColour (halo);
        g.fillEllipse (l.halo);
    }
    g.setColour (online ? space::colours::green : lampOff);
    g.fillEllipse (l.lamp);

    g.setFont (space::font (12.0f));
    g.setColour (online ? space::colours::green : space::colours::dim);
    g.drawFittedText (lampCaption (liveState), l.caption, juce::Justification::centredLeft, 1, 0.8f);

    g.setFont (space::font (12.5f));
    g.setColour (space::colours::dim);
    // Text too long for the button's width ends in an ellipsis, while the caption above is first
    // squeezed to 0.8.
    g.drawText (placementLine (placement),
                juce::Rectangle<float> ((float) sendButton.getX(), (float) sendButton.getBottom() + 2.0f,
                                        (float) sendButton.getWidth(), 20.0f),
                juce::Justification::centredLeft, true);
}

} // namespace tc
