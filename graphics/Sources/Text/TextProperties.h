// The value records that carry a text through the text processor: what a
// caller asks for (TextProperties, AdvancedTextProperties with its style runs,
// ParagraphProperties), what the processor works on glyph by glyph
// (PreProcessGlyph), and what it hands back (the Glyph list and TextMetrics).
//
// Lengths are whole pixels of the text bitmap unless a field says 26.6 (1/64
// pixel); x grows to the right and y downwards. Render thread only.
//
// FreeType glyph images are owned by GlyphHandle: a PreProcessGlyph or a Glyph
// releases its images when it dies, and both records move but never copy.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/GlyphHandle.h"
#include "utility/Sources/MyVector.h"
#include "utility/Sources/SmartPointer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Global
{
// How FontProperties::size is read when a face's pixel size is set.
namespace FontSize
{
    enum Type : std::int32_t
    {
        // size × the layout's scale, truncated towards zero. Any value other
        // than Pixels is read this way.
        Scaled = 0,
        // size in pixels, unchanged.
        Pixels = 1
    };
} // namespace FontSize

namespace ParagraphStyle
{
    enum Type : std::uint32_t
    {
        Left = 0,
        Right = 1,
        Center = 2,
        // Spaces of wrapped lines widened to the alignment width; the last
        // line and lines ended by a line break stay flush left.
        Justify = 3
    };
} // namespace ParagraphStyle

namespace SizeOverflow
{
    enum Type : std::uint32_t
    {
        None = 0,
        Cut = 1,
        Ellipsis = 2,
        // Wrap onto a new line.
        NewLine = 3
    };
} // namespace SizeOverflow

namespace CutStyle
{
    enum Type : std::uint32_t
    {
        // Between words.
        Space = 0,
        // Inside words.
        Word = 1
    };
} // namespace CutStyle

// The font of a text or of one font run. Observes a Font of the font manager,
// never owns it.
struct FontProperties
{
    safeptr<Font> font;
    // UI units for FontSize::Scaled, pixels for FontSize::Pixels.
    std::uint32_t size;
    FontSize::Type sizeType;

    FontProperties();
    FontProperties(Font* parFont, std::uint32_t parSize, FontSize::Type parSizeType);
    FontProperties(FontProperties const& parOther);
    FontProperties& operator=(FontProperties const& parOther);
};

// The outline drawn around every glyph of a text or of one border run.
struct BorderProperties
{
    // Thickness in pixels; 0 means no outline.
    std::int64_t size;
    ColorRGBAu color;

    BorderProperties();
    BorderProperties(std::int64_t parSize, ColorRGBAu const& parColor);
    BorderProperties(BorderProperties const& parOther) = default;
    BorderProperties& operator=(BorderProperties const& parOther) = default;
};

// The box and the rules a text is laid out in.
struct ParagraphProperties
{
    // Maximum bitmap width and height in pixels, margins included; 0 = no limit.
    std::uint32_t FMaxWidth = 0;
    std::uint32_t FMaxHeight = 0;
    // Pixels added to the line height for every line break.
    std::uint32_t FLineSpacing = 0;
    // Empty border around the text: [0] left, [1] top, [2] right, [3] bottom.
    MyVector<std::uint32_t, 4> FPixelMargin = MyVector<std::uint32_t, 4>(0u, 0u, 0u, 0u);
    ParagraphStyle::Type FParagraphStyle = ParagraphStyle::Left;
    SizeOverflow::Type FWidthOverflow = SizeOverflow::NewLine;
    SizeOverflow::Type FHeightOverflow = SizeOverflow::None;
    CutStyle::Type FCutStyle = CutStyle::Space;

    ParagraphProperties() = default;
    ParagraphProperties(ParagraphProperties const& parOther) = default;
    ParagraphProperties& operator=(ParagraphProperties const& parOther) = default;
};

// A text in one font, one colour and one border, as callers build it.
struct TextProperties
{
    std::wstring FText;
    FontProperties FFont;
    // Default: transparent black.
    ColorRGBAu FColor;
    // Kerning pairs of the font are applied when the font has them.
    bool FKerning = true;
    BorderProperties FBorder;
    // When true the bitmap spans whole line boxes (from each line's top down
    // by the line height) instead of the drawn glyphs.
    bool FUseLineHeight = false;

    TextProperties() = default;
};

// A text with any number of style runs; what the layout takes. A run is
// (value, index of the first character it applies to) and lasts until the
// next run of its list; the first run of each list starts at 0.
struct AdvancedTextProperties
{
    std::wstring FText;
    bool FKerning;
    bool FUseLineHeight;
    std::vector<std::pair<FontProperties, std::uint32_t>> FFonts;
    std::vector<std::pair<ColorRGBAu, std::uint32_t>> FColors;
    std::vector<std::pair<BorderProperties, std::uint32_t>> FBorders;

    // One run of each kind, all starting at 0.
    AdvancedTextProperties(TextProperties const& parProperties);
    AdvancedTextProperties(AdvancedTextProperties const& parOther) = default;
    AdvancedTextProperties& operator=(AdvancedTextProperties const& parOther) = default;
};

// What the layout returns besides the glyphs.
struct TextMetrics
{
    // Width and height of the bitmap, margins included.
    MyVector<std::uint32_t, 2> FSize = MyVector<std::uint32_t, 2>(0u, 0u);
    // The layout's origin (x: the first line's pen start, y: the first line's
    // top) relative to the top-left corner of the content, inside the margins.
    MyVector<std::int32_t, 2> FOriginOffset = MyVector<std::int32_t, 2>(0, 0);

    TextMetrics() = default;
    TextMetrics(TextMetrics const& parOther) = default;
    TextMetrics& operator=(TextMetrics const& parOther) = default;
    TextMetrics& operator=(TextMetrics&& parOther) = default;
};

// One character during a layout; internal to the text processor. Move-only:
// it owns its glyph and outline images.
struct PreProcessGlyph
{
    wchar_t FCharacter = 0;
    // 0 when the face has no glyph for the character.
    std::uint32_t FGlyphIndex = 0;
    FontProperties FFont;
    BorderProperties FBorder;
    // Pixels. After loading: x is the step from the previous glyph's pen
    // position (0 at the start of a line after a line break), y is 0. The line
    // breaking puts each line start's baseline advance in y; the alignment
    // turns the whole into the glyph's pen position.
    MyVector<std::int32_t, 2> FAdvance = MyVector<std::int32_t, 2>(0, 0);
    // Line breaks ("\n") right before this glyph.
    std::uint32_t FLineBreakNb = 0;
    // The glyph's own horizontal advance, 26.6.
    std::int32_t FHoriAdvance = 0;
    // Bitmap glyph, 8-bit coverage.
    GlyphHandle FGlyph;
    // Box of FGlyph, 26.6 (whole pixels × 64), y upwards from the baseline.
    FT_BBox FBBox = {0, 0, 0, 0};
    ColorRGBAu FColor;
    // Bitmap glyph of the outline; empty without a border.
    GlyphHandle FStrokeGlyph;
    // Box of FStrokeGlyph, 26.6; not set without an outline.
    FT_BBox FStrokeBBox = {0, 0, 0, 0};
    ColorRGBAu FStrokeColor;

    PreProcessGlyph() = default;
    PreProcessGlyph(PreProcessGlyph&& parOther) = default;
    PreProcessGlyph& operator=(PreProcessGlyph&& parOther) = default;
    PreProcessGlyph(PreProcessGlyph const&) = delete;
    PreProcessGlyph& operator=(PreProcessGlyph const&) = delete;
};

// One drawn bitmap of a laid-out text. In a text's list the border outlines
// come first, one per outlined character in text order, then the characters
// in text order. Move-only: it owns its glyph image.
struct Glyph
{
    // Bitmap glyph, 8-bit coverage.
    GlyphHandle FGlyph;
    // Top-left corner of the bitmap in the text bitmap, y downwards.
    MyVector<std::int32_t, 2> position = MyVector<std::int32_t, 2>(0, 0);
    ColorRGBAu color;
    // True for a border outline (composited with Color::Max), false for a
    // character (Color::Blend).
    bool maxBlend = false;
    // The character's cell for the caret: left at position.x, top at its
    // line's top, width the ink's right edge from the pen, height the line
    // height. Empty for outlines.
    BoundingBox box;
    // The character's advance in whole pixels.
    std::int32_t advance = 0;
    wchar_t character = 0;
    // Horizontal range of the bitmap from the pen: [0] left, [1] right.
    MyVector<std::int32_t, 2> sizeX = MyVector<std::int32_t, 2>(0, 0);
    // Vertical range from the baseline, y upwards: [0] bottom, [1] top.
    MyVector<std::int32_t, 2> sizeY = MyVector<std::int32_t, 2>(0, 0);

    Glyph() = default;
    Glyph(Glyph&& parOther) = default;
    Glyph& operator=(Glyph&& parOther) = default;
    Glyph(Glyph const&) = delete;
    Glyph& operator=(Glyph const&) = delete;
};
} // namespace Global
