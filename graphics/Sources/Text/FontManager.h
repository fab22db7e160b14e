// Fonts: the font manager owns the FreeType library, the one glyph stroker
// shared by every text, and each opened face, found by name and style under
// <resource path>/<fonts folder>/<name>[ Bold][ Italic].ttf.
// Render thread only.
#pragma once

#include "utility/Sources/Singleton.h"
#include "utility/Sources/SmartPointer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <string>
#include <unordered_map>

namespace Global
{
// One opened face; the face is null when its file could not be opened.
class Font : public virtual SmartPointer
{
public:
    explicit Font(FT_Face parFace);
    ~Font();

    FT_Face GetFace() const { return FFace; }

private:
    FT_Face FFace;
};

class FontManager : public Singleton<FontManager>
{
public:
    // Style bits for GetFont.
    static constexpr int Bold = 1;
    static constexpr int Italic = 2;

    static void CreateInstance();

    FontManager();
    ~FontManager();

    // The fonts folder, relative to the resource path; called once.
    void Init(char const* parFontsPath);
    // The same Font for every request of one file; never deleted by the
    // caller, it lives as long as the manager.
    Font* GetFont(char const* parName, int parStyle);
    FT_Stroker GetStroker() const { return FStroker; }

private:
    std::string FFontsPath;
    FT_Library FLibrary;
    FT_Stroker FStroker;
    std::unordered_map<std::string, scopedptr<Font>> FFontMap;
};
} // namespace Global
