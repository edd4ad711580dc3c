/*
 * Builds JUCE typefaces whose glyphs are read with FreeType, one by one as JUCE asks for them.
 * Both factory functions go through open, which gives null when the face can't be loaded. A
 * character is looked for in the Latin face, then in the face itself, then in the fallback, and
 * the first outline found is stored in the custom typeface. Sizes are fractions of a face's line
 * height, so a borrowed outline is scaled to suit the face that borrows it.
 */
#include "space/InstalledFace.h"

#include "platform/FontLookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace tc::space::detail
{
namespace
{
class FreeTypeFace : public juce::CustomTypeface
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FreeTypeFace>;

    // When load fails, the Ptr drops the object, and the destructor frees whatever FreeType
    // handles it had got by then.
    static Ptr open (const juce::MemoryBlock& data, const juce::File& file, int index, juce::Typeface::Ptr fallback,
                     float glyphScale = 1.0f, juce::Typeface::Ptr latin = nullptr)
    {
        Ptr face (new FreeTypeFace (data, fallback));
        face->latin = std::move (latin);
        if (! face->load (file, index, glyphScale))
            return nullptr;
        return face;
    }

    ~FreeTypeFace() override
    {
        // The face goes before the library that made it. `data` is a member, so it outlives both
        // calls.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool loadGlyphIfPossible (juce::juce_wchar c) override
    {
        juce::Path path;
        float advance = 0.0f;
        // The Latin face comes first even when this face has the character. Its own scale is used
        // instead of glyphUnit, so glyphScale doesn't enlarge Latin text.
        if (auto* l = dynamic_cast<FreeTypeFace*> (latin.get()); l != nullptr && c < 0x2000 && l->outline (c, path, advance, l->scale))
        {
            addGlyph (c, path, advance);
            return true;
        }
        // A failed try may leave part of an outline in `path`; outline clears it before it fills
        // it again.
        if (outline (c, path, advance, glyphUnit))
        {
            addGlyph (c, path, advance);
            return true;
        }
        // Borrowed glyphs keep the em size of this face, as text set in one size would.
        if (auto* other = dynamic_cast<FreeTypeFace*> (fallback.get());
            other != nullptr
            && other->outline (c, path, advance, glyphUnit * (float) face->units_per_EM / (float) other->face->units_per_EM))
        {
            // Example with glyphScale 1: this face has 1000 units per em and a line of 1200, the
            // other 2048 per em. The factor 1 / 1200 * 1000 / 2048 makes the other's em 0.833 of a
            // line, just as this face's is.
            addGlyph (c, path, advance);
            return true;
        }
        return false;
    }

private:
    FreeTypeFace (const juce::MemoryBlock& fontData, juce::Typeface::Ptr fallbackFace)
        : data (fontData), fallback (std::move (fallbackFace))
    {
    }

    bool load (const juce::File& file, int index, float glyphScale)
    {
        if (FT_Init_FreeType (&library) != 0)
            return false;
        // Data wins over the file when there is any, and then its first face is taken; `index`
        // counts only for a file.
        const auto opened = data.isEmpty()
                                ? FT_New_Face (library, file.getFullPathName().toRawUTF8(), index, &face)
                                : FT_New_Memory_Face (library, (const FT_Byte*) data.getData(), (FT_Long) data.getSize(), 0, &face);
        // Bitmap-only faces have no outlines to read, and the line height and units per em are
        // divisors further on, so neither may be 0.
        if (opened != 0 || face == nullptr || (face->face_flags & FT_FACE_FLAG_SCALABLE) == 0
            || face->ascender - face->descender <= 0 || face->units_per_EM == 0)
            return false;
        FT_Select_Charmap (face, FT_ENCODING_UNICODE);
        // The descender is normally negative: 900 and -300 give a line of 1200 units and an ascent
        // of 0.75.
        scale = 1.0f / (float) (face->ascender - face->descender);
        glyphUnit = scale * glyphScale;
        setCharacteristics (face->family_name, face->style_name, (float) face->ascender * scale, L' ');
        return true;
    }

    // A glyph's outline in font units times `unit`, baseline at 0, y downwards.
    bool outline (juce::juce_wchar c, juce::Path& path, float& advance, float unit)
    {
        const auto index = FT_Get_Char_Index (face, (FT_ULong) c);
        // Index 0 is the face's missing-glyph box. Refusing it lets the caller try the next face.
        if (index == 0 && c != 0)
            return false;
        // FT_LOAD_NO_SCALE keeps coordinates and metrics in font units, so no size has to be set
        // on the face and `unit` alone decides the result.
        if (FT_Load_Glyph (face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;

        // FreeType's callbacks are plain functions with a user pointer, so their state travels in
        // this struct. `at` flips y, which points up in a font.
        struct Sink
        {
            juce::Path& path;
            float scale;
            bool open = false;
            juce::Point<float> at (const FT_Vector* v) const { return { scale * (float) v->x, -scale * (float) v->y }; }
        } sink { path, unit };

        FT_Outline_Funcs funcs {};
        funcs.move_to = [] (const FT_Vector* to, void* user)
        {
            auto& s = *static_cast<Sink*> (user);
            // FreeType doesn't report the end of a contour: the next move_to closes it, and the
            // last one is closed after the decomposition.
            if (s.open)
                s.path.closeSubPath();
            s.path.startNewSubPath (s.at (to));
            s.open = true;
            return 0;
        };
        funcs.line_to = [] (const FT_Vector* to, void* user)
        {
            auto& s = *static_cast<Sink*> (user);
            s.path.lineTo (s.at (to));
            return 0;
        };
        funcs.conic_to = [] (const FT_Vector* control, const FT_Vector* to, void* user)
        {
            auto& s = *static_cast<Sink*> (user);
            s.path.quadraticTo (s.at (control), s.at (to));
            return 0;
        };
        funcs.cubic_to = [] (const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
        {
            auto& s = *static_cast<Sink*> (user);
            s.path.cubicTo (s.at (c1), s.at (c2), s.at (to));
            return 0;
        };
        path.clear();
        if (FT_Outline_Decompose (&face->glyph->outline, &funcs, &sink) != 0)
            return false;
        if (sink.open)
            path.closeSubPath();
        path.setUsingNonZeroWinding (face->glyph->outline.flags & FT_OUTLINE_EVEN_ODD_FILL ? false : true);
        advance = unit * (float) face->glyph->metrics.horiAdvance;
        return true;
    }

    juce::MemoryBlock data; // FreeType reads from it for as long as the face lives
    juce::Typeface::Ptr fallback, latin;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float scale = 1.0f;     // font units to the line height of 1
    float glyphUnit = 1.0f; // font units to glyph size: scale times the glyph scale
};

} // namespace

juce::Typeface::Ptr installedFace (const juce::String& family, const juce::String& style, float glyphScale,
                                   juce::Typeface::Ptr latin)
{
    const auto location = platform::findInstalledFont (family, style);
    if (! location)
        return nullptr;
    auto face = FreeTypeFace::open ({}, location->file, location->faceIndex, nullptr, glyphScale, std::move (latin));
    // The font service also answers to a family's other names; keep the one asked for.
    if (face == nullptr || face->getName() != family)
        return nullptr;
    return face.get();
}

juce::Typeface::Ptr faceFromData (const void* data, size_t size, juce::Typeface::Ptr fallback)
{
    // An empty block would make load turn to the file, and here there is none.
    if (data == nullptr || size == 0)
        return nullptr;
    return FreeTypeFace::open (juce::MemoryBlock (data, size), {}, 0, std::move (fallback)).get();
}

} // namespace tc::space::detail
