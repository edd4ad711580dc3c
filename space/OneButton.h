#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc::space
{

/** A key cap with a triangle and a "1": moves the 1 earlier (tip left) or later. */
class OneButton : public juce::Button
{
public:
    OneButton (const juce::String& name, bool earlier);

    const bool earlier;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

namespace detail
{
    struct OneGlyph
    {
        juce::Point<float> a, b, tip;
        juce::Rectangle<float> textBox;
    };

    /** Where the triangle and the "1" go on a button of that size: the "1" always on the
        side away from the tip. */
    OneGlyph oneGlyph (float width, float height, bool earlier);

    /** The glyph colour of the custom buttons. */
    juce::Colour glyphColour (bool highlighted);
} // namespace detail

} // namespace tc::space
