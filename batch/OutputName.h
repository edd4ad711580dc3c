#pragma once

#include <juce_core/juce_core.h>

namespace tc::batch
{

/** "Tactora Batch " and the local time as "%Y-%m-%d %H-%M": the name of an export's folder
    and of a Live Set's proposed file. */
juce::String outputName (juce::Time when = juce::Time::getCurrentTime());

/** Creates the folder `name` inside `exportFolder`, or "name (2)", "name (3)"... when the
    name is taken. The folder made, or an empty File when it couldn't be created. */
juce::File createBatchFolder (const juce::File& exportFolder, const juce::String& name);

} // namespace tc::batch
