#pragma once

#include <juce_graphics/juce_graphics.h>

/** Faces read with FreeType. JUCE 7 on Linux neither finds faces inside font collections
    (.ttc, where Debian keeps Noto Sans CJK) nor borrows glyphs a face lacks from another. */
namespace tc::space::detail
{

/** The face of an installed font by family and style (another style of the family when
    that one is missing), or null when the family isn't installed. Its glyphs are drawn
    `glyphScale` times their own size against the face's line height, which stays.
    Characters below U+2000 (Latin, digits, their punctuation) come from `latin` (a face
    made by faceFromData) when it has them, drawn as that face draws them at the same font
    height, so a CJK text's "BPM" and "4/4" look as in English. */
juce::Typeface::Ptr installedFace (const juce::String& family, const juce::String& style, float glyphScale = 1.0f,
                                   juce::Typeface::Ptr latin = nullptr);

/** A face from font file data (its first face). Characters it lacks are drawn from
    `fallback` when given, so a brand-face text with CJK characters shows them all. */
juce::Typeface::Ptr faceFromData (const void* data, size_t size, juce::Typeface::Ptr fallback);

} // namespace tc::space::detail
