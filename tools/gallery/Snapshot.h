#pragma once

#include "MainWindowPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/* Pictures of live components for the gallery. Message thread. */
namespace tc::gallery
{

/** Runs the message loop until done() holds or timeoutMs passes; returns done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

/** Runs the message loop for ms milliseconds (timers tick, repaints are asked for). */
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

/** Writes `area` of the component (children included) as a PNG file, and says so. */
inline bool savePicture (juce::Component& c, const juce::File& file, juce::Rectangle<int> area = {})
{
    return savePng (c.createComponentSnapshot (area.isEmpty() ? c.getLocalBounds() : area, true, 1.0f), file);
}

} // namespace tc::gallery
