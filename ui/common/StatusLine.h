#pragma once

#include "space/Colours.h"

#include <juce_graphics/juce_graphics.h>

namespace tc
{

/** A status message: a translated text and its colour (green done, dim neutral, amber
    busy, gold notice, orange a spot to check, red error). */
struct StatusLine
{
    juce::String text;
    juce::Colour colour = space::colours::dim;

    bool operator== (const StatusLine&) const = default;
};

/** Draws the status text into its box: font (13), at most two lines, centred-left,
    squeezed as JUCE's fitted text squeezes. */
void drawStatus (juce::Graphics& g, const StatusLine& status, juce::Rectangle<int> box);

/** True when drawStatus shows every character of the text in that box: nothing cut, no
    ellipsis. White space may move to line ends. */
bool statusFits (const juce::String& text, juce::Rectangle<int> box);

} // namespace tc
