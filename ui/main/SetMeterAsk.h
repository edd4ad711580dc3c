#pragma once

#include <juce_core/juce_core.h>

namespace tc
{

/** SAVE LIVE SET's question whether the set counts in 4/4 or 3/4, shown as the send's
    meter question is (livelink::MeterAsk): button1 answers 1 (also Return), button2
    answers 2, button3 answers 0 (also Escape). A plain value. */
struct SetMeterAsk
{
    juce::String title;
    juce::String message;
    juce::String button1;
    juce::String button2;
    juce::String button3;
};

} // namespace tc
