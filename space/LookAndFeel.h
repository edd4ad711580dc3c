#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc::space
{

/** The hardware look of every standard control: metal key caps in three kinds (component
    property "kind": "key", "engage", "launch"), lever switches with a lamp, sliders as a
    scale with a metal thumb, and fonts that follow the interface language. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    // Tooltips wrap Chinese and Japanese between characters, as JUCE's layout wraps only at spaces.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    // The icon sits in the column JUCE keeps for it beside the text, where JUCE's own look
    // draws it larger than that column, over the corner and the title.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    // JUCE's file browser keeps 50 px for the label beside its name box: too few for
    // "ファイル：", which would show cut.
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
};

/** A button's kind: its property "kind", "key" when absent. */
juce::String kindOf (juce::Component& c);

namespace detail
{
    /** The colour a key is drawn in: the marker colour of "no colour of its own" gives amber. */
    juce::Colour keyColour (juce::Colour buttonColour);

    /** The caption colour of a text button. */
    juce::Colour captionColour (juce::Colour keyColour, bool on, const juce::String& kind, bool enabled);

    /** A caption's font: `start` shrunk by 0.5 px steps, never below 9, until the text fits
        the button's width less the side margin of its kind. */
    juce::Font captionFont (juce::Font start, const juce::String& text, float buttonWidth, const juce::String& kind);

    /** Where an alert's icon goes in a box of that height: inside the 80 px column JUCE
        keeps left of the text (which starts at x 81, y 30), clear of the frame, at most
        40 px square, the top at the text's first line. */
    juce::Rectangle<float> alertIconArea (int alertHeight);
} // namespace detail

} // namespace tc::space
