#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tc::space
{

/** A tooltip's lines, none wider than maxWidth where the text allows, and as even as the
    same number of lines allows. Lines break at spaces and line feeds, and between the
    characters of scripts written without spaces (Chinese, Japanese), never before their
    closing punctuation; a Latin word wider than maxWidth stands on a line of its own. */
juce::StringArray tooltipLines (const juce::String& text, const juce::Font& font, float maxWidth);

} // namespace tc::space
