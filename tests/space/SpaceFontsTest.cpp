/*
 * Checks which typeface the interface text gets in each language, how captions shrink to fit, and
 * that the fonts hold the characters the program's sources use. The language is global state, so
 * tests that depend on it switch it through a scope object that puts the old value back. The last
 * test bypasses the application's font code: it collects string literals from the source tree and
 * asks FreeType directly whether each character has a glyph. The tests need the Noto Sans CJK JP
 * and SC bold faces installed, and that last one also needs the source folders at run time.
 */
#include "text/Translations.h"
#include "space/Fonts.h"
#include "space/LookAndFeel.h"

#include <BinaryData.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
using namespace tc::space;

// Holds a language for the length of a block and restores the earlier one even when a failed
// ASSERT returns from the test midway. Scopes nest, because each remembers the value it found. The
// initialiser list reads the current language before the body replaces it.
struct LanguageScope
{
    explicit LanguageScope (int language) : before (tc::currentLanguage()) { tc::setCurrentLanguage (language); }
    ~LanguageScope() { tc::setCurrentLanguage (before); }
    int before;
};

TEST (SpaceFonts, LanguagePicksItsFaceAndFallsBackToTheBrand)
{
    const auto brand = nexa();
    const auto jp = detail::systemFace ("Noto Sans CJK JP", "Bold");
    const auto sc = detail::systemFace ("Noto Sans CJK SC", "Bold");
    ASSERT_NE (jp, nullptr);
    ASSERT_NE (sc, nullptr);

    // The expected face is a raw pointer, compared by identity. The local brand, jp and sc
    // references keep the faces alive while the cases run.
    struct Case
    {
        int language;
        bool haveJapanese, haveChinese;
        juce::Typeface* expected;
    };
    // Language 3 takes the Japanese face and 2 the Chinese one; the others, including the
    // out-of-range -1 and 4, take the brand face. A language whose own face is missing also gets
    // the brand face, not the other CJK face: see 3 with the Chinese face alone.
    const Case cases[] = {
        { 3, true, true, jp.get() },      { 2, true, true, sc.get() },       { 0, true, true, brand.get() },
        { 1, true, true, brand.get() },   { -1, true, true, brand.get() },   { 4, true, true, brand.get() },
        { 3, false, true, brand.get() },  { 2, true, false, brand.get() },   { 3, false, false, brand.get() },
    };
    for (const auto& c : cases)
    {
        const detail::Faces faces { c.haveJapanese ? jp : nullptr, c.haveChinese ? sc : nullptr };
        EXPECT_EQ (detail::pickFace (c.language, faces, brand).get(), c.expected)
            << "language " << c.language << ", japanese " << c.haveJapanese << ", chinese " << c.haveChinese;
    }
}

TEST (SpaceFonts, MissingSystemFamilyGivesNoFace)
{
    EXPECT_EQ (detail::systemFace ("Tactora No Such Family", "Bold"), nullptr);
    const auto jp = detail::systemFace ("Noto Sans CJK JP", "Bold");
    ASSERT_NE (jp, nullptr);
    // The name is checked because a font lookup may hand back a substitute, and a non-null face
    // alone would not reveal that.
    EXPECT_EQ (jp->getName(), "Noto Sans CJK JP");
}

TEST (SpaceFonts, InterfaceFontFollowsTheLanguage)
{
    EXPECT_EQ (nexa()->getName(), "League Spartan");
    {
        LanguageScope english (0);
        EXPECT_EQ (uiTypeface(), nexa());
        // Both system faces exist after the first call, whatever the language.
        EXPECT_NE (detail::systemFaces().japanese, nullptr);
        EXPECT_NE (detail::systemFaces().chinese, nullptr);
        EXPECT_EQ (font (13.0f).getTypefaceName(), "League Spartan");
        EXPECT_FLOAT_EQ (font (13.0f).getHeight(), 13.0f);
    }
    {
        LanguageScope japanese (3);
        EXPECT_EQ (font (13.0f).getTypefaceName(), "Noto Sans CJK JP");
        // The brand font ignores the language, so it stays the same while font() has switched to
        // the Japanese face.
        EXPECT_EQ (brandFont (13.0f).getTypefaceName(), "League Spartan");
    }
    {
        LanguageScope chinese (2);
        EXPECT_EQ (font (13.0f).getTypefaceName(), "Noto Sans CJK SC");
    }
}

TEST (SpaceFonts, ToggleFontShrinksInHalfPixelStepsDownToTen)
{
    LanguageScope english (0);
    const juce::String text ("METRONOME AND MUSIC");
    // Empty text fits at once and keeps the starting height of 15. With no width at all, the steps
    // run down to the floor of 10.
    EXPECT_FLOAT_EQ (toggleFont ({}, 100.0f).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (toggleFont (text, 0.0f).getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (toggleFont (text, 1000.0f).getHeight(), 15.0f);

    // The width the text needs at 12.5, so the steps 15, 14.5 and so on down to 13 are too wide
    // and 12.5 just fits. A hundredth of a pixel less forces one more step, to 12.
    const auto exactly = textWidth (font (12.5f), text);
    // Without this the test would prove nothing: if 13.0 were no wider than 12.5, the larger size
    // would fit as well.
    ASSERT_GT (textWidth (font (13.0f), text), exactly);
    EXPECT_FLOAT_EQ (toggleFont (text, exactly).getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (toggleFont (text, exactly - 0.01f).getHeight(), 12.0f);
}

TEST (SpaceFonts, CaptionShrinksToNineAndKeepsTheKindsMargin)
{
    LanguageScope english (0);
    const juce::String text ("SEND TO ABLETON");
    // Steps of 0.5 stop at the first height of 9 or less.
    EXPECT_FLOAT_EQ (detail::captionFont (font (17.0f), text, 0.0f, "key").getHeight(), 9.0f);
    // The floor is tested before each step, so the result can land below it: 12.6 reaches 9.1
    // after seven steps, which is still above 9, and one more gives 8.6. A font that starts at 8
    // is left alone.
    EXPECT_NEAR (detail::captionFont (font (12.6f), text, 0.0f, "key").getHeight(), 8.6f, 1e-4f);
    EXPECT_FLOAT_EQ (detail::captionFont (font (8.0f), text, 0.0f, "key").getHeight(), 8.0f);

    // A width where the text fits beside a key's margin (14) but not a launch key's (26).
    const auto w = textWidth (font (15.0f), text) + 20.0f;
    EXPECT_FLOAT_EQ (detail::captionFont (font (15.0f), text, w, "key").getHeight(), 15.0f);
    EXPECT_LT (detail::captionFont (font (15.0f), text, w, "launch").getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (detail::captionFont (font (15.0f), text, w, "engage").getHeight(), 15.0f);
}

TEST (SpaceFonts, MatchingScale)
{
    // The scale is the capitals' height over the median ink height, held between 1 and 1.5. With
    // four heights the median is the mean of the middle two: 0.72 / 0.66 = 1.0909. In the bounds
    // cases, 0.5 / 0.64 = 0.78 is raised to 1, and 0.9 / 0.3 = 3 is cut to 1.5. No heights, or
    // capitals of height 0, give 1.
    const struct
    {
        float cap;
        std::vector<float> ink;
        float scale;
    } cases[] = {
        { 0.72f, { 0.6f, 0.64f, 0.66f }, 1.125f },  // the median, 0.64
        { 0.72f, { 0.6f, 0.64f, 0.68f, 0.7f }, 1.0909091f },
        { 0.72f, { 0.1f, 0.64f, 0.0f, -1.0f, 0.64f }, 1.125f }, // heights of no ink left out
        { 0.5f, { 0.64f }, 1.0f },                  // never smaller
        { 0.9f, { 0.3f }, 1.5f },                   // nor more than half as large again
        { 0.72f, {}, 1.0f },
        { 0.0f, { 0.64f }, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (detail::matchingScale (c.cap, c.ink), c.scale) << c.cap << " over " << c.ink.size();
}

/** The ink height of a text set in a font, in px. */
float inkHeight (const juce::Font& f, const juce::String& text)
{
    // Measures the glyph outlines, since the font's own height is the line height and says nothing
    // about how tall the characters look.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path.getBounds().getHeight();
}

// Chinese and Japanese interface text is set in the bold face and stands as tall as the
// brand face's capitals at the same size, where it used to stand a tenth lower; the Latin
// letters and digits among it are the brand face's, as in English.
TEST (SpaceFonts, ChineseAndJapaneseStandAsTallAsTheCapitals)
{
    // The scope ends with the call, so the English measurements leave the language as it was
    // before the loop below sets its own.
    const auto english = [] (const char* text) {
        LanguageScope scope (0);
        return std::make_pair (inkHeight (font (12.0f), text), textWidth (font (12.0f), text));
    };
    const float capitals = english ("TEMPO").first;
    const auto bpm = english ("BPM 4/4");
    const struct
    {
        int language;
        const char* text;
    } cases[] = { { 2, "速度" }, { 2, "播放" }, { 3, "テンポ" }, { 3, "再生" } };
    for (const auto& c : cases)
    {
        LanguageScope scope (c.language);
        const auto f = font (12.0f);
        EXPECT_EQ (f.getTypefacePtr()->getStyle(), "Bold");
        EXPECT_FLOAT_EQ (f.getHeight(), 12.0f); // the line height stays
        // Characters differ in how much of their square they fill, so the match is allowed to be
        // off by 6% of the capitals' height.
        EXPECT_NEAR (inkHeight (f, juce::String::fromUTF8 (c.text)), capitals, 0.06f * capitals) << c.text;
        // Latin text must measure the same as in English, so the enlargement may touch the CJK
        // glyphs alone.
        EXPECT_FLOAT_EQ (inkHeight (f, "BPM 4/4"), bpm.first);
        EXPECT_FLOAT_EQ (textWidth (f, "BPM 4/4"), bpm.second);
    }
}

// --- Glyph coverage of every text the program draws -------------------------------------

struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    FreeTypeFace (const void* data, size_t size)
    {
        FT_Init_FreeType (&library);
        // FreeType reads from this memory for as long as the face exists and makes no copy, so the
        // data must outlive the object.
        FT_New_Memory_Face (library, (const FT_Byte*) data, (FT_Long) size, 0, &face);
    }

    FreeTypeFace (const juce::String& family, const juce::String& style)
    {
        FT_Init_FreeType (&library);
        FcInit();
        auto* pattern = FcPatternCreate();
        FcPatternAddString (pattern, FC_FAMILY, (const FcChar8*) family.toRawUTF8());
        FcPatternAddString (pattern, FC_STYLE, (const FcChar8*) style.toRawUTF8());
        auto* objects = FcObjectSetBuild (FC_FILE, FC_INDEX, nullptr);
        // Listing returns installed fonts that match the family and style, whereas fontconfig's
        // matching call would substitute the nearest font and make a missing family look present.
        if (auto* list = FcFontList (nullptr, pattern, objects))
        {
            FcChar8* file = nullptr;
            int index = 0;
            // The file name belongs to the list, so the face has to be opened before the list is
            // destroyed.
            if (list->nfont > 0 && FcPatternGetString (list->fonts[0], FC_FILE, 0, &file) == FcResultMatch)
            {
                // A collection file holds several faces, and the index picks the right one. It
                // stays 0 if the property is absent.
                FcPatternGetInteger (list->fonts[0], FC_INDEX, 0, &index);
                FT_New_Face (library, (const char*) file, index, &face);
            }
            FcFontSetDestroy (list);
        }
        FcObjectSetDestroy (objects);
        FcPatternDestroy (pattern);
    }

    ~FreeTypeFace()
    {
        // The face goes before the library, because closing the library also frees the faces still
        // open in it.
        if (face != nullptr)
            FT_Done_Face (face);
        FT_Done_FreeType (library);
    }

    // FreeType returns glyph index 0 for a character the font lacks.
    bool has (juce::juce_wchar c) const { return face != nullptr && FT_Get_Char_Index (face, (FT_ULong) c) != 0; }
};

bool isCjk (juce::juce_wchar c)
{
    // From the CJK radicals through kana to the unified ideographs, then the compatibility
    // ideographs, then the full-width and half-width forms. The kana U+30C6 falls in the first
    // range; an accented Latin letter such as U+00E9 falls in none.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The contents of every string literal of a C++ source, comments skipped.
std::vector<juce::String> literals (const juce::String& source)
{
    std::vector<juce::String> out;
    const auto text = source.toStdString();
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Comments are recognised before quotes, so an apostrophe or a quotation mark inside a
        // comment does not open a literal.
        if (text.compare (i, 2, "//") == 0)
            i = text.find ('\n', i);
        else if (text.compare (i, 2, "/*") == 0)
        {
            i = text.find ("*/", i);
            if (i != std::string::npos)
                ++i;
        }
        else if (text[i] == '\'')
        {
            // Character literals are skipped so that a quotation mark held in one does not start a
            // string. A backslash skips the character after it, which keeps an escaped apostrophe
            // from ending the literal.
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\')
                    ++i;
        }
        else if (text[i] == '"')
        {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i)
            {
                // Drops the backslash and keeps the character after it: an escaped quotation mark
                // is collected as a quotation mark and does not end the literal.
                if (text[i] == '\\')
                    ++i;
                literal += text[i];
            }
            // Converted once the literal is complete, because a UTF-8 character may span several
            // of the bytes collected above.
            out.push_back (juce::String::fromUTF8 (literal.data(), (int) literal.size()));
        }
        // A comment without an end leaves i at npos. The loop's increment would wrap that to 0 and
        // scan the source again from the start.
        if (i == std::string::npos)
            break;
    }
    return out;
}

TEST (SpaceFonts, FacesCoverEveryCharacterOfTheInterfaceTexts)
{
    const FreeTypeFace brand (BinaryData::NexaBold_otf, (size_t) BinaryData::NexaBold_otfSize);
    const FreeTypeFace japanese ("Noto Sans CJK JP", "Bold"), chinese ("Noto Sans CJK SC", "Bold");
    ASSERT_NE (brand.face, nullptr);
    ASSERT_NE (japanese.face, nullptr);
    ASSERT_NE (chinese.face, nullptr);

    // The language menu's own names stand beside whatever the sources hold.
    std::vector<juce::String> texts { juce::String::fromUTF8 ("中文"), juce::String::fromUTF8 ("日本語"),
                                      juce::String::fromUTF8 ("Español"), "English" };
    int files = 0;
    const juce::File root (TACTORA_SOURCE_DIR);
    for (const auto* folder : { "app", "analysis", "writers", "ui", "livelink", "batch" })
        for (const auto& entry : juce::RangedDirectoryIterator (root.getChildFile (folder), true, "*.cpp;*.h"))
        {
            ++files;
            for (auto& t : literals (entry.getFile().loadFileAsString()))
                texts.push_back (std::move (t));
        }
    // With a wrong source folder the loop would find nothing, and the test would pass on the four
    // menu names alone.
    ASSERT_GT (files, 0);

    // Characters already reported, so one missing from many texts fails once.
    std::set<juce::juce_wchar> reported;
    for (const auto& text : texts)
    {
        // A single CJK character makes the whole text CJK, so its Latin letters and punctuation
        // are then looked up in the CJK faces too.
        bool cjk = false;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            cjk = cjk || isCjk (*p);

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c < 0x20 || reported.count (c) > 0)
                continue;
            // Chinese and Japanese texts are drawn in their own face; everything else in the
            // brand face, whose missing characters come from the CJK fallback face.
            const auto drawable = cjk ? japanese.has (c) && chinese.has (c) : brand.has (c) || japanese.has (c);
            // Accented Latin letters have to be in the brand face itself: the ñ of "Español",
            // U+00F1, would pass the test above through the fallback but stand out in another
            // design.
            const auto latinLetter = ! cjk && c >= 0xA0 && c < 0x250;
            if (! drawable || (latinLetter && ! brand.has (c)))
            {
                reported.insert (c);
                // ADD_FAILURE lets the loop go on, so one run lists all the missing characters.
                ADD_FAILURE() << "no glyph for U+" << juce::String::toHexString ((int) c).toUpperCase() << " in \""
                              << text << "\"";
            }
        }
    }
}

} // namespace
