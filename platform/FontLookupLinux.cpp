/*
 * Looks fonts up through fontconfig. findInstalledFont() runs firstMatch() with the wanted style,
 * then with none, and the first hit wins; smart pointers with the deleters below free fontconfig's
 * objects on each return path.
 */
#include "platform/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace tc::platform
{
namespace
{
struct PatternDeleter
{
    void operator() (FcPattern* p) const { FcPatternDestroy (p); }
};
struct ObjectSetDeleter
{
    void operator() (FcObjectSet* o) const { FcObjectSetDestroy (o); }
};
struct FontSetDeleter
{
    void operator() (FcFontSet* s) const { FcFontSetDestroy (s); }
};

std::optional<InstalledFontFile> firstMatch (const juce::String& family, const juce::String& style)
{
    std::unique_ptr<FcPattern, PatternDeleter> pattern (FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects (FcObjectSetBuild (FC_FILE, FC_INDEX, nullptr));
    if (pattern == nullptr || objects == nullptr)
        return std::nullopt;
    FcPatternAddString (pattern.get(), FC_FAMILY, (const FcChar8*) family.toRawUTF8());
    if (style.isNotEmpty())
        FcPatternAddString (pattern.get(), FC_STYLE, (const FcChar8*) style.toRawUTF8());
    FcPatternAddBool (pattern.get(), FC_SCALABLE, FcTrue);

    // FcFontList returns only fonts that match the pattern, not a nearest substitute, so an
    // unknown family gives an empty list.
    std::unique_ptr<FcFontSet, FontSetDeleter> list (FcFontList (nullptr, pattern.get(), objects.get()));
    FcChar8* path = nullptr;
    if (list == nullptr || list->nfont <= 0
        || FcPatternGetString (list->fonts[0], FC_FILE, 0, &path) != FcResultMatch)
        return std::nullopt;
    InstalledFontFile found;
    // path points into the list's own pattern, so it must be copied into the File while list is
    // alive.
    found.file = juce::File (juce::String::fromUTF8 ((const char*) path));
    // Without an index in the pattern, faceIndex stays 0.
    FcPatternGetInteger (list->fonts[0], FC_INDEX, 0, &found.faceIndex);
    return found;
}
} // namespace

std::optional<InstalledFontFile> findInstalledFont (const juce::String& family, const juce::String& style)
{
    if (family.isEmpty() || FcInit() == FcFalse)
        return std::nullopt;
    // The empty style makes firstMatch() leave FC_STYLE out, so any style fits.
    for (const auto& wanted : { style, juce::String() })
        if (auto found = firstMatch (family, wanted))
            return found;
    return std::nullopt;
}

} // namespace tc::platform
