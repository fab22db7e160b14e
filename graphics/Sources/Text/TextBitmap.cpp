// Text processor: drawing a laid-out Glyph list into an RGBA bitmap, and the
// caret's box and the hit test on that list.
#include "graphics/Sources/Text/TextProcessor.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include FT_GLYPH_H

#include <cstring> // for std::memset
#include <limits>

namespace Global
{
namespace TextProcessor
{
    namespace
    {
        using u32 = std::uint32_t;

        // Coverage (0 to 255) of column parX in a row of a gray or mono bitmap.
        unsigned char Coverage(FT_Bitmap const& parBitmap, unsigned char const* parRow, unsigned int parX)
        {
            // In mono mode each byte packs eight pixels, the leftmost in the high bit. Column 10,
            // for example, reads byte 1 and shifts it right by 5. A set bit counts as full
            // coverage (255) and a clear bit as none.
            if (parBitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                return ((parRow[parX >> 3] >> (7 - (parX & 7))) & 1) != 0 ? 255 : 0;
            // Gray mode keeps one coverage byte per pixel. DrawEntry lets only mono and gray
            // bitmaps reach this point.
            return parRow[parX];
        }

        // Returns row parY counted from the top. A negative pitch means the rows are stored
        // bottom-up, so the row sits at index rows-1-parY with a stride of -pitch. For example,
        // rows 10, pitch -4 and row 0 give an offset of 36.
        unsigned char const* Row(FT_Bitmap const& parBitmap, unsigned int parY)
        {
            if (parBitmap.pitch >= 0)
                return parBitmap.buffer + static_cast<std::size_t>(parY) * static_cast<std::size_t>(parBitmap.pitch);
            return parBitmap.buffer +
                   static_cast<std::size_t>(parBitmap.rows - 1 - parY) * static_cast<std::size_t>(-parBitmap.pitch);
        }

        // Composites one bitmap glyph into the RGBA buffer with its top-left ink pixel at
        // entry.position. The buffer holds its rows bottom-up. The caller must pass only entries
        // holding a bitmap-format glyph.
        void DrawEntry(unsigned char* parPixels, Glyph const& parEntry, TextMetrics const& parMetrics)
        {
            auto const it = &parEntry;
            FT_BitmapGlyph const bitmapGlyph = it->FGlyph.GetBitmap();
            FT_Bitmap const& bitmap = bitmapGlyph->bitmap;
            // A mismatch with the layout's vertical range is only reported; drawing still uses
            // bitmap.rows.
            ASSERT_ERROR(bitmapGlyph->bitmap.rows == static_cast<u32>(it->sizeY[1] - it->sizeY[0]));
            // Blank glyphs such as a space have no buffer, and other pixel modes are not handled,
            // so both draw nothing.
            if (bitmap.buffer == nullptr ||
                (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO))
                return;

            // The limits are 64-bit so that signed pixel coordinates compare without wrapping and
            // the buffer offset cannot overflow.
            std::int64_t const width = parMetrics.FSize.x();
            std::int64_t const height = parMetrics.FSize.y();
            // The glyph's alpha for each coverage value, computed once.
            unsigned char alphas[256];
            // alpha = color.a * coverage / 255, truncated. With color.a 200, coverage 128 gives
            // 100, coverage 255 gives 200 and coverage 0 gives 0.
            for (unsigned int coverage = 0; coverage < 256; ++coverage)
                alphas[coverage] = static_cast<unsigned char>(static_cast<float>(it->color.a * coverage) / 255.0);

            bool outsideReported = false;
            for (unsigned int j = 0; j < bitmap.rows; ++j)
            {
                // y grows downward from the glyph's top ink row.
                std::int64_t const y = static_cast<std::int64_t>(it->position.y()) + j;
                unsigned char const* const row = Row(bitmap, j);
                for (unsigned int i = 0; i < bitmap.width; ++i)
                {
                    std::int64_t const x = static_cast<std::int64_t>(it->position.x()) + i;
                    // x and y are checked each on its own: an x past the right
                    // edge must not wrap into the next row.
                    if (x < 0 || x >= width || y < 0 || y >= height)
                    {
                        // Once per entry: a glyph out of its bitmap would
                        // otherwise report each of its pixels.
                        if (!outsideReported)
                            CLAVINA_ASSERT_CHECK(
                                "Fatal", "posInBuffer < parMetrics.FSize.y() * parMetrics.FSize.x() * 4", false);
                        outsideReported = true;
                        continue;
                    }
                    // Image row y is stored at buffer row height-1-y. For width 10 and height 4,
                    // pixel (2, 0) starts at byte ((3*10)+2)*4 = 128.
                    std::size_t const posInBuffer = static_cast<std::size_t>((height - 1 - y) * width + x) * 4;
                    unsigned char* const pixel = parPixels + posInBuffer;
                    ColorRGBAu c1;
                    c1.r = pixel[0];
                    c1.g = pixel[1];
                    c1.b = pixel[2];
                    c1.a = pixel[3];
                    // The entry keeps its own RGB; only its alpha follows the coverage.
                    ColorRGBAu c2 = it->color;
                    c2.a = alphas[Coverage(bitmap, row, i)];
                    // Outline entries have maxBlend set by the layout and merge through
                    // Color::Max; character entries blend over what is already drawn.
                    ColorRGBAu const c3 = it->maxBlend ? Color::Max(c1, c2) : Color::Blend(c1, c2);
                    pixel[0] = c3.r;
                    pixel[1] = c3.g;
                    pixel[2] = c3.b;
                    pixel[3] = c3.a;
                    ASSERT_ERROR((c3.a != 0) || (c1.a <= 1 && c2.a <= 1));
                }
            }
        }
    } // namespace

    // Allocates a zeroed width*height*4 buffer and draws the entries in list order. The layout
    // puts every outline entry before the character entries, so characters are drawn over their
    // outlines. The caller receives the array and must release it. A zero width or height gives an
    // empty array.
    unsigned char* PreRender(std::vector<Glyph> const& parGlyphList, TextMetrics const& parMetrics)
    {
        std::size_t const byteNb =
            static_cast<std::size_t>(parMetrics.FSize.x()) * static_cast<std::size_t>(parMetrics.FSize.y()) * 4;
        unsigned char* const pixels = TRACKED_NEW unsigned char[byteNb];
        std::memset(pixels, 0, byteNb);
        for (Glyph const& entry : parGlyphList)
        {
            // Only bitmap glyphs are drawn; the layout makes no other kind.
            if (entry.FGlyph.Get() == nullptr || entry.FGlyph.Get()->format != FT_GLYPH_FORMAT_BITMAP)
                continue;
            DrawEntry(pixels, entry, parMetrics);
        }
        return pixels;
    }

    BoundingBox GetCursorPosition(std::uint32_t parIndex, std::vector<Glyph> const& parGlyphList,
                                  FontProperties const& parFont, float parScale,
                                  MyVector<std::uint32_t, 4> const& parMargin)
    {
        // With no glyphs, the caret stands at the top-left margin, 1 pixel wide and one line high.
        if (parGlyphList.empty())
        {
            // Sets the face's size for this scale first, so that size->metrics is current.
            LoadFontSizeIFN(parFont, parScale);
            float lineHeight = 0.0f;
            // A font without a face has no line height: the caret is 0 high.
            if (parFont.font != nullptr && parFont.font->GetFace() != nullptr &&
                parFont.font->GetFace()->size != nullptr)
                lineHeight = static_cast<float>(parFont.font->GetFace()->size->metrics.height >> 6);
            return BoundingBox(float2(static_cast<float>(parMargin[0]), static_cast<float>(parMargin[1])),
                               float2(1.0f, lineHeight));
        }
        // The outline entries (maxBlend) sit at the front of the list, so parIndex counts from the
        // first character entry. With 3 outlines, parIndex 2 selects entry 5.
        std::size_t firstCharacter = 0;
        while (firstCharacter < parGlyphList.size() && parGlyphList[firstCharacter].maxBlend)
            ++firstCharacter;
        std::size_t const wanted = firstCharacter + parIndex;
        if (wanted < parGlyphList.size())
            return parGlyphList[wanted].box;

        // Past the end, the caret follows the last entry. Its box moves right by the box width, or
        // by the pen advance when the width is 1 or less, as for a space. For example, x 40 with
        // width 8 becomes 48.
        Glyph const& last = parGlyphList.back();
        BoundingBox box = last.box;
        float const width = box.GetSize().x();
        box.Position().x() += width > 1.0f ? width : static_cast<float>(last.advance);
        return box;
    }

    // Returns the index of the entry whose position (top-left of ink) is nearest to parPosition by
    // squared distance. On ties the lower index wins. An empty list gives 0.
    std::uint32_t GetIDAtPosition(std::vector<Glyph> const& parGlyphList, float2 const& parPosition)
    {
        auto squaredDistance = [&parPosition](float parX, float parY) {
            float const dx = parPosition.x() - parX;
            float const dy = parPosition.y() - parY;
            return dx * dx + dy * dy;
        };
        // Any finite distance beats this starting value, so the first entry is taken.
        float best = std::numeric_limits<float>::max();
        std::uint32_t result = 0;
        for (std::size_t i = 0; i < parGlyphList.size(); ++i)
        {
            Glyph const& entry = parGlyphList[i];
            float const distance =
                squaredDistance(static_cast<float>(entry.position.x()), static_cast<float>(entry.position.y()));
            if (distance < best)
            {
                best = distance;
                result = static_cast<std::uint32_t>(i);
            }
        }
        // The pen position just after the last glyph is a further candidate. If it is closest, the
        // result is size(), which means after the end.
        if (!parGlyphList.empty())
        {
            Glyph const& last = parGlyphList.back();
            float const distance =
                squaredDistance(static_cast<float>(last.position.x()) + static_cast<float>(last.advance),
                                static_cast<float>(last.position.y()));
            if (distance < best)
                result = static_cast<std::uint32_t>(parGlyphList.size());
        }
        return result;
    }
} // namespace TextProcessor
} // namespace Global
