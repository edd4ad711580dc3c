#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc::space
{

/** A key cap with a gear: the way into the settings. */
class GearButton : public juce::Button
{
public:
    explicit GearButton (const juce::String& name);

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace tc::space
