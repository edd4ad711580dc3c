#include "space/Fonts.h"

#include "text/Translations.h"
#include "space/InstalledFace.h"

#include <BinaryData.h>

#include <algorithm>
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

juce::Typeface::Ptr systemFace (const juce::String& family, const juce::String& style, float glyphScale,
                                juce::Typeface::Ptr latin)
{
    return installedFace (family, style, glyphScale, std::move (latin));
}

float matchingScale (float capHeight, std::vector<float> inkHeights)
{
    inkHeights.erase (std::remove_if (inkHeights.begin(), inkHeights.end(), [] (float h) { return ! (h > 0.0f); }),
                      inkHeights.end());
    if (! (capHeight > 0.0f) || inkHeights.empty())
        return 1.0f;
    std::sort (inkHeights.begin(), inkHeights.end());
    const auto n = inkHeights.size();
    const float median = n % 2 == 1 ? inkHeights[n / 2] : 0.5f * (inkHeights[n / 2 - 1] + inkHeights[n / 2]);
    return std::clamp (capHeight / median, 1.0f, 1.5f);
}

std::vector<float> inkHeights (const juce::Typeface::Ptr& face, const juce::String& text)
{
    std::vector<float> heights;
    if (face == nullptr)
        return heights;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        juce::Path outline;
        if (face->getOutlineForGlyph ((int) *p, outline) && ! outline.isEmpty())
            heights.push_back (outline.getBounds().getHeight());
    }
    return heights;
}

const Faces& systemFaces()
{
    // Set at one height, CJK characters stand about a tenth lower than the brand face's
    // capitals, and beside them small and thin: they are drawn larger, as tall as those
    // capitals, within the same line height. Latin letters and digits in a CJK text are the
    // brand face's, as large as in English.
    static const Faces faces = [] {
        const auto brand = faceFromData (BinaryData::NexaBold_otf, (size_t) BinaryData::NexaBold_otfSize, nullptr);
        const auto capitals = inkHeights (brand, "HEIT");
        const float cap = capitals.empty() ? 0.0f : capitals.front();
        const auto matched = [cap, brand] (const char* family, const juce::String& sample) {
            return systemFace (family, cjkStyle, matchingScale (cap, inkHeights (systemFace (family, cjkStyle), sample)), brand);
        };
        return Faces { matched (japaneseFamily, juce::String::fromUTF8 ("再生開く小節拍目あいうかきくさしすワープテンポ")),
                       matched (chineseFamily, juce::String::fromUTF8 ("播放打开速度类型漂移第标记检查小节拍原始变速")) };
    }();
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
