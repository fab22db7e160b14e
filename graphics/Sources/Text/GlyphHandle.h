// The sole owner of one FreeType glyph image: released with FT_Done_Glyph
// when the handle dies or takes another glyph. Handles move and never copy,
// so a glyph handed from the working list of a layout to its output list is
// released exactly once, by whoever holds it last.
#pragma once

#include <ft2build.h>
#include FT_GLYPH_H

#include <cstddef> // for std::nullptr_t

namespace Global
{
class GlyphHandle
{
public:
    GlyphHandle() = default;
    explicit GlyphHandle(FT_Glyph parGlyph)
        : FGlyph(parGlyph)
    {
    }
    GlyphHandle(GlyphHandle&& parOther) noexcept
        : FGlyph(parOther.FGlyph)
    {
        parOther.FGlyph = nullptr;
    }
    GlyphHandle& operator=(GlyphHandle&& parOther) noexcept
    {
        if (this != &parOther)
        {
            Reset(parOther.FGlyph);
            parOther.FGlyph = nullptr;
        }
        return *this;
    }
    GlyphHandle(GlyphHandle const&) = delete;
    GlyphHandle& operator=(GlyphHandle const&) = delete;
    ~GlyphHandle() { Reset(); }

    FT_Glyph Get() const { return FGlyph; }
    // The bitmap view of the glyph; only for glyphs made by FT_Glyph_To_Bitmap.
    FT_BitmapGlyph GetBitmap() const { return reinterpret_cast<FT_BitmapGlyph>(FGlyph); }

    // Releases the glyph held, if any, and takes parGlyph.
    void Reset(FT_Glyph parGlyph = nullptr)
    {
        if (FGlyph != nullptr && FGlyph != parGlyph)
            FT_Done_Glyph(FGlyph);
        FGlyph = parGlyph;
    }

    friend bool operator==(GlyphHandle const& parHandle, std::nullptr_t) { return parHandle.FGlyph == nullptr; }

private:
    FT_Glyph FGlyph = nullptr;
};
} // namespace Global
