#pragma once

#include "app/space/Colours.h"

#include <juce_graphics/juce_graphics.h>

namespace tc::batch
{

/** A status line: its text and ARGB colour (the palette's green when done, dim when
    neutral, amber when busy, gold for a notice, red for an error). */
struct Status
{
    juce::String text;
    juce::Colour colour = space::colours::dim;

    bool operator== (const Status&) const = default;
};

} // namespace tc::batch
