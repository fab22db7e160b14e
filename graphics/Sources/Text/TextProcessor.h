// The text processor: lays a styled wide-character text out into positioned
// glyph bitmaps, draws them into an RGBA bitmap, and answers the caret's box
// and the text index nearest to a point.
//
// A layout (PreProcess) runs four stages over a working list of
// PreProcessGlyph:
//   1. loading      LoadPreProcessGlyphList  glyphs, kerning, outlines  (TextGlyphLoading.cpp)
//   2. overflow     ProcessOverflow          line breaks, wraps, cuts   (TextLineBreaking.cpp)
//   3. alignment    ApplyParagraphStyle      pen positions per line     (TextLayout.cpp)
//   4. placement    GetRenderGlyphs          Glyph list and metrics     (TextLayout.cpp)
// PreRender, GetCursorPosition and GetIDAtPosition are in TextBitmap.cpp.
//
// Render thread only, and one layout at a time: the stages change shared
// FreeType state (a face's pixel size and glyph slot, the shared stroker)
// without a lock. FreeType 26.6 values become whole pixels by an arithmetic
// shift right by 6 (towards minus infinity), never by rounding.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/Text/TextProperties.h"
#include "utility/Sources/MyVector.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <vector>

namespace Global
{
namespace TextProcessor
{
    // The ellipsis that ends a cut line.
    constexpr wchar_t EllipsisCharacter = L'\u2026';

    // --- The layout and its products -------------------------------------

    // Lays parTextProperties out in parProperties into paroutGlyphList and
    // returns the bitmap's metrics. The list must be empty on entry (a list
    // that is not is reported and emptied); its glyphs then belong to it and
    // are released with it, so the list must go before the font manager.
    // parScale multiplies the sizes of FontSize::Scaled runs; a non-zero
    // component of parSizeOverride replaces FMaxWidth (x) or FMaxHeight (y).
    TextMetrics PreProcess(std::vector<Glyph>& paroutGlyphList, AdvancedTextProperties& parTextProperties,
                           ParagraphProperties const& parProperties, float parScale,
                           MyVector<std::uint32_t, 2> const& parSizeOverride);

    // A new tracked array of FSize.x × FSize.y RGBA pixels, rows bottom-up,
    // with the glyphs drawn in list order. The caller frees it with
    // TrackedDeleteArray (or hands it to a Texture).
    unsigned char* PreRender(std::vector<Glyph> const& parGlyphList, TextMetrics const& parMetrics);

    // The caret's box, in pixels of the text bitmap, in front of the
    // character parIndex (counting characters, not outlines); after the last
    // character for any index beyond it. parFont is the text's first font
    // run, parScale the layout's scale, parMargin the paragraph's margins.
    BoundingBox GetCursorPosition(std::uint32_t parIndex, std::vector<Glyph> const& parGlyphList,
                                  FontProperties const& parFont, float parScale,
                                  MyVector<std::uint32_t, 4> const& parMargin);

    // The index of the entry whose bitmap corner is nearest to parPosition
    // (pixels of the text bitmap), or the entry count when the pen position
    // after the last entry is strictly nearer. Outline entries are counted.
    std::uint32_t GetIDAtPosition(std::vector<Glyph> const& parGlyphList, float2 const& parPosition);

    // --- Stages and measures, used by PreProcess ----------------------------

    // Sets the face of parFont to the run's pixel size unless it already is.
    void LoadFontSizeIFN(FontProperties const& parFont, float parScale);

    // Loads one character: glyph, kerning against parPreviousGlyph (the
    // previous glyph of the same line, or null), bitmap and, when the border
    // has a size, its outline. parPreviousAdvance holds the previous glyph's
    // advance in pixels (0 at the start) and receives this glyph's.
    PreProcessGlyph LoadPreProcessGlyph(FontProperties const& parFont, float parScale, ColorRGBAu const& parColor,
                                        BorderProperties const& parBorder, PreProcessGlyph const* parPreviousGlyph,
                                        std::int64_t& parPreviousAdvance, wchar_t parCharacter, FT_Stroker parStroker,
                                        bool parKerning);

    // Appends one PreProcessGlyph per drawable character of the text to
    // paroutGlyphList (empty on entry); line breaks become FLineBreakNb of the
    // glyph after them. paroutStrokeNb grows by one per outlined glyph.
    void LoadPreProcessGlyphList(std::vector<PreProcessGlyph>& paroutGlyphList,
                                 AdvancedTextProperties const& parProperties, float parScale, FT_Stroker parStroker,
                                 std::uint32_t& paroutStrokeNb);

    // Pixels from the pen position of parFirst to that of parSecond following it.
    std::int32_t GetAdvance(wchar_t parFirst, wchar_t parSecond, FontProperties const& parFont, float parScale,
                            bool parKerning);

    // The control box (26.6) of one character's outline, stroked with the
    // stroker's current settings when one is given.
    FT_BBox GetBBox(wchar_t parCharacter, FontProperties const& parFont, float parScale, FT_Stroker parStroker);

    // Decides where lines start and their baseline advances, and applies the
    // width and height limits of parProperties (wrap, cut, ellipsis). Keeps
    // paroutStrokeNb equal to the number of outlined glyphs.
    void ProcessOverflow(std::vector<PreProcessGlyph>& paroutGlyphList, AdvancedTextProperties const& parTextProperties,
                         float parScale, ParagraphProperties const& parProperties, FT_Stroker parStroker,
                         std::uint32_t& paroutStrokeNb);

    // Turns each glyph's FAdvance into its pen position, line by line, by the
    // paragraph style.
    void ApplyParagraphStyle(std::vector<PreProcessGlyph>& paroutGlyphList, ParagraphProperties const& parProperties);

    // Moves the glyph images of the working list into paroutGlyphList (empty
    // on entry): parStrokeNb outline entries first, then the characters; and
    // returns the bitmap's metrics.
    TextMetrics GetRenderGlyphs(std::vector<Glyph>& paroutGlyphList, std::vector<PreProcessGlyph>& parGlyphList,
                                float parScale, MyVector<std::uint32_t, 4> const& parMargin, std::uint32_t parStrokeNb,
                                bool parUseLineHeight);
} // namespace TextProcessor
} // namespace Global
