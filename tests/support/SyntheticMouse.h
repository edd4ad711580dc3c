#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* Mouse gestures made up in code and handed to a component's own handlers, as JUCE would
   hand them: the press position and time travel with every later event of the press. */
namespace tc::test
{

class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& c) : target (c) {}

    void move (juce::Point<float> p) { target.mouseMove (event (p, {}, false)); }

    /** A left press (add juce::ModifierKeys::altModifier and the like through mods), or a
        right one with rightButton. */
    void press (juce::Point<float> p, juce::ModifierKeys mods = {}, bool rightButton = false)
    {
        down = p;
        held = mods.withFlags (rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        downTime = juce::Time::getCurrentTime();
        target.mouseDown (event (p, held, false));
    }

    void drag (juce::Point<float> p) { target.mouseDrag (event (p, held, true)); }

    void release (juce::Point<float> p)
    {
        target.mouseUp (event (p, held.withoutMouseButtons(), p != down));
        held = {};
    }

    /** Press at `from`, drag through the steps to `to`, release there. */
    void dragAndRelease (juce::Point<float> from, juce::Point<float> to, int steps = 4, juce::ModifierKeys mods = {})
    {
        press (from, mods);
        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * ((float) i / (float) steps));
        release (to);
    }

    void wheel (juce::Point<float> p, float deltaX, float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails w {};
        w.deltaX = deltaX;
        w.deltaY = deltaY;
        target.mouseWheelMove (event (p, mods, false), w);
    }

    void pinch (juce::Point<float> p, float scale) { target.mouseMagnify (event (p, {}, false), scale); }

    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods, bool dragged) const
    {
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 p,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &target,
                 &target,
                 juce::Time::getCurrentTime(),
                 down,
                 downTime,
                 1,
                 dragged };
    }

private:
    juce::Component& target;
    juce::Point<float> down;
    juce::Time downTime;
    juce::ModifierKeys held;
};

} // namespace tc::test
