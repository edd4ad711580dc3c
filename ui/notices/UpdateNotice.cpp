/*
 * Keeps a hidden banner ready and fills it when a newer release is announced. The link buttons
 * look up the stored release at the moment of the click, so a second announce() redirects them
 * too. One function, layout(), decides the geometry for both resized() and paint(), and both tell
 * it whether WHAT'S NEW is visible, so the sentence ends before the buttons.
 */
#include "ui/notices/UpdateNotice.h"

#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"

#include <algorithm>

namespace tc
{
namespace
{
void setCaption (juce::TextButton& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}
} // namespace

UpdateNotice::UpdateNotice()
{
    for (auto* b : { &download, &whatsNew, &skip })
    {
        b->setColour (juce::TextButton::buttonColourId, space::amber);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (b);
    }
    // Opening reports nothing back: a refused or failed address simply opens nothing.
    download.onClick = [this] { updates::open (updates::releaseLink (release)); };
    whatsNew.onClick = [this] { updates::open (updates::releaseLink (release)); };
    skip.onClick = [this] {
        setVisible (false);
        if (onSkip)
            onSkip (release);
    };
    applyLanguage();
    setVisible (false);
}

void UpdateNotice::announce (const updates::Release& newer)
{
    release = newer;
    // Must be settled before resized(), which reads this visibility to decide whether the button
    // takes any space. That call is explicit because a second release at an unchanged size
    // triggers no resize by itself.
    whatsNew.setVisible (release.page.isNotEmpty());
    setVisible (true);
    resized();
    repaint();
}

void UpdateNotice::applyLanguage()
{
    setCaption (download, tr ("DOWNLOAD"));
    download.setTooltip (tr ("Free update: it installs over your current version."));
    setCaption (whatsNew, tr ("WHAT'S NEW"));
    skip.setTooltip (tr ("Skip this version"));
    repaint();
}

// For 600 x 36 with WHAT'S NEW: skip is a 30 px square at x 566, DOWNLOAD starts at 452, WHAT'S
// NEW at 328, and the text runs from 24 to 320.
UpdateNotice::Layout UpdateNotice::layout (int w, int h, bool withWhatsNew)
{
    Layout l;
    juce::Rectangle<int> area (4, 3, std::max (0, w - 8), std::max (0, h - 6));
    l.skip = area.removeFromRight (std::min (area.getWidth(), area.getHeight()));
    area.removeFromRight (4);
    l.download = area.removeFromRight (110);
    int leftmost = l.download.getX();
    if (withWhatsNew)
    {
        area.removeFromRight (4);
        l.whatsNew = area.removeFromRight (120);
        leftmost = l.whatsNew.getX();
    }
    // On a narrow notice the text start slides left of 24 with the buttons: with the leftmost one
    // at 20 it is 12, and the width is 0.
    const int x = std::min (24, leftmost - 8);
    l.text = juce::Rectangle<int> (x, 2, std::max (0, leftmost - 8 - x), std::max (0, h - 4)).toFloat();
    return l;
}

void UpdateNotice::resized()
{
    const auto l = layout (getWidth(), getHeight(), whatsNew.isVisible());
    skip.setBounds (l.skip);
    download.setBounds (l.download);
    whatsNew.setBounds (l.whatsNew);
}

void UpdateNotice::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    space::drawMetal (g, { 0.0f, 0.0f, w, h }, 6.0f, 1.0f);

    const juce::Rectangle<float> plate (3.0f, 3.0f, w - 6.0f, h - 6.0f);
    g.setColour (juce::Colour (0xF20D0E10));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (juce::Colour (0x8CFFB347));
    g.drawRoundedRectangle (plate, 4.0f, 1.0f);

    g.setColour (space::amber);
    g.fillEllipse (11.0f, h / 2 - 4.0f, 8.0f, 8.0f);

    g.setColour (juce::Colour (0xFFECE6DA));
    g.setFont (space::font (12.5f));
    g.drawFittedText (tr ("Tactora %1 is available.", release.version),
                      layout (getWidth(), getHeight(), whatsNew.isVisible()).text.toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.8f);
}

} // namespace tc
