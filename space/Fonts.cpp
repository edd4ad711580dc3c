#include "space/Fonts.h"

#include "text/Translations.h"
#include "space/InstalledFace.h"

#include <BinaryData.h>

#include <atomic>
#include <cmath>

namespace tc::space
{
namespace
{
const char* const japaneseFamily = "Noto Sans CJK JP";
const char* const chineseFamily = "Noto Sans CJK SC";
const char* const cjkStyle = "Bold";

juce::Font onFace (juce::Typeface::Ptr face, float height)
{
    return juce::Font (face).withHeight (height);
}

// JUCE's typeface cache keeps the face it found for a font name; when the language
// changes, components on default fonts must look again.
void forgetCachedFacesOnLanguageChange()
{
    static std::atomic<int> seen { 0 };
    const auto now = currentLanguage();
    if (seen.exchange (now) != now)
        juce::Typeface::clearTypefaceCache();
}
} // namespace

namespace detail
{
juce::Typeface::Ptr pickFace (int language, const Faces& system, juce::Typeface::Ptr brand)
{
    if (language == 3 && system.japanese != nullptr)
        return system.japanese;
    if (language == 2 && system.chinese != nullptr)
        return system.chinese;
    return brand;
}

juce::Typeface::Ptr systemFace (const juce::String& family, const juce::String& style)
{
    return installedFace (family, style);
}

const Faces& systemFaces()
{
    static const Faces faces { systemFace (japaneseFamily, cjkStyle), systemFace (chineseFamily, cjkStyle) };
    return faces;
}

juce::Font shrinkToFit (juce::Font start, const juce::String& text, float maxWidth, float floor,
                        juce::Font (*make) (float))
{
    auto f = start;
    while (f.getHeight() > floor && textWidth (f, text) > maxWidth)
        f = make (f.getHeight() - 0.5f);
    return f;
}
} // namespace detail

juce::Typeface::Ptr nexa()
{
    // The brand face has no CJK glyphs; it borrows them so that CJK names and file names
    // show in English and Spanish too.
    static const juce::Typeface::Ptr face = []
    {
        const auto& system = detail::systemFaces();
        const auto cjk = system.japanese != nullptr ? system.japanese : system.chinese;
        auto f = detail::faceFromData (BinaryData::NexaBold_otf, (size_t) BinaryData::NexaBold_otfSize, cjk);
        if (f == nullptr) // never with the data compiled in; JUCE's reader as a last resort
            f = juce::Typeface::createSystemTypefaceFor (BinaryData::NexaBold_otf, (size_t) BinaryData::NexaBold_otfSize);
        return f;
    }();
    return face;
}

juce::Typeface::Ptr uiTypeface()
{
    return detail::pickFace (currentLanguage(), detail::systemFaces(), nexa());
}

juce::Font font (float height)
{
    forgetCachedFacesOnLanguageChange();
    return onFace (uiTypeface(), height);
}

juce::Font brandFont (float height)
{
    return onFace (nexa(), height);
}

juce::Font toggleFont (const juce::String& text, float maxWidth)
{
    return detail::shrinkToFit (font (15.0f), text, maxWidth, 10.0f, &font);
}

float textWidth (const juce::Font& f, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

int lineCount (const juce::Font& f, const juce::String& text, float width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (f, text, 0.0f, 0.0f, width, juce::Justification::left);
    int lines = 0;
    float baseline = 0.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto y = glyphs.getGlyph (i).getBaselineY();
        if (lines == 0 || std::abs (y - baseline) > 1.0f)
        {
            ++lines;
            baseline = y;
        }
    }
    return lines;
}

} // namespace tc::space
