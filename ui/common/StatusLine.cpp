/*
 * Draws a status message and tells beforehand whether it fits, both with the same font,
 * justification and line limit, so that the check answers for what the drawing shows.
 */
#include "ui/common/StatusLine.h"

#include "space/Fonts.h"

namespace tc
{
namespace
{
constexpr int maxLines = 2;
constexpr float statusHeight = 13.0f;

juce::String withoutWhiteSpace (const juce::String& s)
{
    return s.removeCharacters (" \t\n\r");
}
} // namespace

void drawStatus (juce::Graphics& g, const StatusLine& status, juce::Rectangle<int> box)
{
    g.setFont (space::font (statusHeight));
    g.setColour (status.colour);
    g.drawFittedText (status.text, box, juce::Justification::centredLeft, maxLines);
}

bool statusFits (const juce::String& text, juce::Rectangle<int> box)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (space::font (statusHeight), text, (float) box.getX(), (float) box.getY(),
                          (float) box.getWidth(), (float) box.getHeight(), juce::Justification::centredLeft, maxLines);
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown += glyphs.getGlyph (i).getCharacter();
    // Fitting may drop the space at a line break, so only the other characters count; a cut text
    // or an added ellipsis makes the two differ.
    return withoutWhiteSpace (shown) == withoutWhiteSpace (text);
}

} // namespace tc
