#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc
{

/** The card shown after an analysis found a vocal or speech rather than a full track: a
    word of warning and ROGER THAT, which hides it. The main window shows it and re-captions
    ROGER THAT. Message thread. */
class VocalNotice : public juce::Component
{
public:
    VocalNotice();

    juce::TextButton roger;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** ROGER THAT's place on a card of w x h: 23 px from the right edge on a card at least
        174 px wide, centred vertically. */
    static juce::Rectangle<int> rogerBounds (int w, int h);

    /** The three texts' boxes on a card of w x h beside a ROGER THAT of that width: the
        call sign, the title and the paragraph. */
    struct TextRows
    {
        juce::Rectangle<int> callSign, title, paragraph;
    };
    static TextRows textRows (int w, int h, int rogerWidth);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VocalNotice)
};

} // namespace tc
