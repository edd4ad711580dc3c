#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tc::space
{

/** The face for interface text in the current language: the Japanese or Chinese system
    face where the language needs one and the system has it, else the brand face. Any
    character a face lacks is drawn with a CJK face, so CJK names and file names show in
    every language. */
juce::Typeface::Ptr uiTypeface();

/** The embedded brand face (never null). */
juce::Typeface::Ptr nexa();

/** Interface text at a pixel height, in the current language's face. */
juce::Font font (float height);

/** Titles and logo-like texts, always in the brand face. */
juce::Font brandFont (float height);

/** The caption font of a toggle switch: font (15) shrunk in 0.5 px steps until the text
    fits the width, never below 10. */
juce::Font toggleFont (const juce::String& text, float maxWidth);

/** The width of text laid out on one line in that font: the bounds of all its glyphs,
    whitespace included. Every fit test of the look measures this way. */
float textWidth (const juce::Font& f, const juce::String& text);

/** The lines a text takes laid out left-justified in that font and width: the first glyph
    opens line 1, and each glyph whose baseline lies more than 1 px from the current line's
    opens the next. 0 for an empty text. */
int lineCount (const juce::Font& f, const juce::String& text, float width);

namespace detail
{
    struct Faces
    {
        juce::Typeface::Ptr japanese, chinese;
    };

    /** The face a language gets: 3 Japanese, 2 Chinese when those exist, else brand. */
    juce::Typeface::Ptr pickFace (int language, const Faces& system, juce::Typeface::Ptr brand);

    /** An installed face by family and style, or null when the system doesn't have the family;
        its glyphs drawn glyphScale times their size (see installedFace). */
    juce::Typeface::Ptr systemFace (const juce::String& family, const juce::String& style, float glyphScale = 1.0f,
                                    juce::Typeface::Ptr latin = nullptr);

    /** How much larger a face's glyphs are drawn so that its characters (their median ink
        height, in the face's line heights) stand as tall as the brand face's capitals:
        capHeight / median, kept within 1 to 1.5; 1 without heights to go by. */
    float matchingScale (float capHeight, std::vector<float> inkHeights);

    /** The ink heights, in line heights, of the characters of `text` in a face. */
    std::vector<float> inkHeights (const juce::Typeface::Ptr& face, const juce::String& text);

    /** The process-wide Japanese and Chinese faces (bold), made on first use, their
        characters as tall as the brand face's capitals, their Latin letters and digits the
        brand face's. */
    const Faces& systemFaces();

    /** Steps `start` down by 0.5 px (each step a fresh `make (height)`) while its height is
        above `floor` and the text is wider than maxWidth. */
    juce::Font shrinkToFit (juce::Font start, const juce::String& text, float maxWidth, float floor,
                            juce::Font (*make) (float));
} // namespace detail

} // namespace tc::space
