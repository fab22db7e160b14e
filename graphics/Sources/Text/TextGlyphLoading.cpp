// Text processor, stage 1: glyph loading and the two measures the line
// breaking uses (advance between two characters, box of one character).
#include "graphics/Sources/Text/TextProcessor.h"

#include "utility/Sources/Assert.h"

#include FT_GLYPH_H

#include <algorithm> // for std::clamp
#include <limits>

namespace Global
{
namespace TextProcessor
{
    namespace
    {
        // Null when no font object is set; GetFace() itself may also return null.
        FT_Face FaceOf(FontProperties const& parFont)
        {
            return parFont.font != nullptr ? parFont.font->GetFace() : nullptr;
        }

        // The pixel size of a run: Scaled sizes are multiplied by the scale
        // and truncated; a product that no pixel size can hold is clamped.
        std::uint32_t PixelSize(FontProperties const& parFont, float parScale)
        {
            // Pixel sizes ignore the scale.
            if (parFont.sizeType == FontSize::Pixels)
                return parFont.size;
            float const scaled = static_cast<float>(parFont.size) * parScale;
            // The negated test also sends NaN to 0. Size 12 at scale 1.5 gives 18, and at scale
            // 0.1 gives 1.
            if (!(scaled >= 0.0f))
                return 0;
            if (scaled >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
                return std::numeric_limits<std::uint32_t>::max();
            return static_cast<std::uint32_t>(scaled);
        }

        // Renders an outline glyph into an 8-bit coverage bitmap glyph. A
        // glyph FreeType cannot render is released: a handle never holds
        // anything but a bitmap glyph, which the bitmap stage reads as one.
        GlyphHandle ToBitmap(FT_Glyph parGlyph)
        {
            if (parGlyph == nullptr)
                return GlyphHandle();
            // The final 1 destroys the outline once it is converted, so parGlyph then points to
            // the new bitmap glyph. If conversion fails, parGlyph stays as it was and the handle
            // releases it just below.
            FT_Glyph_To_Bitmap(&parGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
            GlyphHandle handle(parGlyph);
            if (parGlyph->format != FT_GLYPH_FORMAT_BITMAP)
                handle.Reset();
            return handle;
        }

        // Returns the control box in 26.6 units, so callers shift by 6 for pixels. An empty handle
        // gives an all-zero box.
        FT_BBox CBoxOf(GlyphHandle const& parGlyph)
        {
            FT_BBox box = {0, 0, 0, 0};
            if (parGlyph.Get() != nullptr)
                FT_Glyph_Get_CBox(parGlyph.Get(), FT_GLYPH_BBOX_UNSCALED, &box);
            return box;
        }

        bool HasKerning(FontProperties const& parFont)
        {
            FT_Face const face = FaceOf(parFont);
            return face != nullptr && FT_HAS_KERNING(face);
        }
    } // namespace

    // The face is shared by every run of the font, so each measuring function calls this before
    // reading metrics. The face is resized only when its current y_ppem differs, which makes
    // repeated calls for the same size cheap.
    void LoadFontSizeIFN(FontProperties const& parFont, float parScale)
    {
        // ASSERT_FATAL yields the checked condition, so a null font returns here.
        if (!ASSERT_FATAL(parFont.font != nullptr))
            return;
        // A font without a face failed to load and said so then, with its
        // file; text in it is left out quietly.
        std::uint32_t const size = PixelSize(parFont, parScale);
        FT_Face const face = parFont.font->GetFace();
        if (face == nullptr)
            return;
        if (face->size != nullptr && face->size->metrics.y_ppem == size)
            return;
        FT_Error const fterrortest = FT_Set_Pixel_Sizes(parFont.font->GetFace(), 0, size);
        ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_Set_Pixel_Sizes(parFont.font->GetFace(), 0, size)", ": ",
                     fterrortest);
    }

    // Turns one character into a PreProcessGlyph. parPreviousAdvance is in/out: on entry it holds
    // the previous glyph's advance in pixels, and on exit this glyph's. FAdvance.x receives the
    // step from the previous pen: with a previous advance of 10 and kerning of -1, the step is 9.
    PreProcessGlyph LoadPreProcessGlyph(FontProperties const& parFont, float parScale, ColorRGBAu const& parColor,
                                        BorderProperties const& parBorder, PreProcessGlyph const* parPreviousGlyph,
                                        std::int64_t& parPreviousAdvance, wchar_t parCharacter, FT_Stroker parStroker,
                                        bool parKerning)
    {
        PreProcessGlyph result;
        result.FCharacter = parCharacter;
        result.FFont = parFont;
        result.FBorder = parBorder;
        result.FColor = parColor;
        result.FStrokeColor = parBorder.color;

        LoadFontSizeIFN(parFont, parScale);
        FT_Face const face = FaceOf(parFont);
        // Without a face, only the properties are filled. The glyph stays empty and
        // parPreviousAdvance is unchanged.
        if (face == nullptr)
            return result;

        // Index 0 is the font's missing-glyph shape; it is still loaded and drawn.
        FT_UInt const glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(parCharacter));
        ASSERT_WARNING(glyphIndex != 0, "Caractere inconnu: ", parCharacter);
        ASSERT_ERROR(parPreviousGlyph == nullptr || parPreviousGlyph->FGlyph != nullptr);

        std::int64_t step = parPreviousAdvance;
        // Kerning needs a real glyph on each side and a previous glyph on the same line; the
        // caller passes null after a line break.
        if (parKerning && parPreviousGlyph != nullptr && parPreviousGlyph->FGlyphIndex != 0 && glyphIndex != 0)
        {
            ASSERT_ERROR(FT_HAS_KERNING(parFont.font->GetFace()));
            FT_Vector kerning = {0, 0};
            FT_Get_Kerning(face, parPreviousGlyph->FGlyphIndex, glyphIndex, FT_KERNING_DEFAULT, &kerning);
            // Dropping the six fraction bits converts 26.6 to whole pixels: 128 becomes 2.
            step += kerning.x >> 6;
        }

        // The face's single glyph slot is overwritten by every load, hence the copies taken with
        // FT_Get_Glyph below.
        FT_Error const fterrortest = FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT);
        ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_Load_Glyph(parFont.font->GetFace(), glyphIndex, FT_LOAD_DEFAULT)",
                     ": ", fterrortest);

        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != FT_Err_Ok)
            glyph = nullptr;
        // Saved for the next character's step.
        parPreviousAdvance = face->glyph->advance.x >> 6;

        // The outline is a second, separate copy of the slot, stroked on its outside only. The
        // final true replaces the copy with the stroked glyph.
        FT_Glyph stroke = nullptr;
        if (parBorder.size != 0 && ASSERT_FATAL(parStroker != nullptr))
        {
            // A radius no 26.6 value can hold is clamped rather than wrapped.
            std::int64_t const limit = std::numeric_limits<std::int64_t>::max() / 64;
            // Pixels become 26.6 by multiplying by 64. Clamping first keeps the product within
            // int64.
            std::int64_t const radius = std::clamp<std::int64_t>(parBorder.size, -limit, limit) * 64;
            FT_Stroker_Set(parStroker, static_cast<FT_Fixed>(radius), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            if (FT_Get_Glyph(face->glyph, &stroke) != FT_Err_Ok)
                stroke = nullptr;
            // On failure FreeType leaves the unstroked copy in place.
            if (stroke != nullptr)
                FT_Glyph_StrokeBorder(&stroke, parStroker, false, true);
        }

        result.FGlyphIndex = glyphIndex;
        // The y step is 0 here; a positive y step marks a line start in the layout stage.
        result.FAdvance = MyVector<std::int32_t, 2>(static_cast<std::int32_t>(step), 0);
        // Kept in 26.6 units; the placement stage shifts it to pixels.
        result.FHoriAdvance = static_cast<std::int32_t>(face->glyph->advance.x);
        // ToBitmap consumes glyph; from here the handle owns it.
        result.FGlyph = ToBitmap(glyph);
        result.FBBox = CBoxOf(result.FGlyph);
        result.FStrokeGlyph = ToBitmap(stroke);
        // FStrokeBBox is only set when an outline exists.
        if (result.FStrokeGlyph.Get() != nullptr)
            result.FStrokeBBox = CBoxOf(result.FStrokeGlyph);
        return result;
    }

    // Walks the text up to its end or first NUL. The font, colour and border runs are (properties,
    // start index) pairs, and each may move on by at most one run per character. Every non-newline
    // character with a face becomes one glyph. Newlines before it are counted into its
    // FLineBreakNb, so trailing newlines leave no glyph. paroutStrokeNb grows by one for each
    // glyph with an outline.
    void LoadPreProcessGlyphList(std::vector<PreProcessGlyph>& paroutGlyphList,
                                 AdvancedTextProperties const& parProperties, float parScale, FT_Stroker parStroker,
                                 std::uint32_t& paroutStrokeNb)
    {
        auto itFont = parProperties.FFonts.begin();
        auto itColor = parProperties.FColors.begin();
        auto itBorder = parProperties.FBorders.begin();
        ASSERT_ERROR(itFont != parProperties.FFonts.end() && itFont->second == 0);
        ASSERT_ERROR(itColor != parProperties.FColors.end() && itColor->second == 0);
        // Without a first font or colour run there is nothing to draw with.
        if (itFont == parProperties.FFonts.end() || itColor == parProperties.FColors.end())
            return;
        if (!ASSERT_FATAL(itFont->first.font != nullptr))
            return;

        bool kerning = parProperties.FKerning && HasKerning(itFont->first);
        std::int64_t advance = 0;
        std::wstring const& text = parProperties.FText;
        std::size_t i = 0;
        while (i < text.size() && text[i] != L'\0')
        {
            std::uint32_t lineBreakNb = 0;
            // In "a\n\nb", 'b' gets a line break count of 2.
            while (i < text.size() && text[i] == L'\n')
            {
                ++lineBreakNb;
                ++i;
            }
            // Trailing newlines have no glyph to carry them, so the loop ends.
            if (i >= text.size() || text[i] == L'\0')
                break;

            if (itFont + 1 != parProperties.FFonts.end() && (itFont + 1)->second <= i)
            {
                ++itFont;
                ASSERT_FATAL(itFont->first.font != nullptr);
                kerning = parProperties.FKerning && HasKerning(itFont->first);
            }
            if (itColor + 1 != parProperties.FColors.end() && (itColor + 1)->second <= i)
                ++itColor;
            // The border list may be empty; in that case default BorderProperties are used.
            if (itBorder != parProperties.FBorders.end() && itBorder + 1 != parProperties.FBorders.end() &&
                (itBorder + 1)->second <= i)
                ++itBorder;

            // The pointer into the list is used only inside LoadPreProcessGlyph, before push_back
            // can move the elements.
            PreProcessGlyph const* previousGlyph = nullptr;
            if (lineBreakNb == 0 && !paroutGlyphList.empty())
                previousGlyph = &paroutGlyphList.back();
            ASSERT_ERROR(previousGlyph == nullptr || previousGlyph->FGlyph != nullptr);

            BorderProperties const border =
                itBorder != parProperties.FBorders.end() ? itBorder->first : BorderProperties();

            // A character in a font without a face is dropped: it gets no glyph and leaves advance
            // unchanged.
            if (FaceOf(itFont->first) != nullptr)
            {
                PreProcessGlyph outGlyph = LoadPreProcessGlyph(itFont->first, parScale, itColor->first, border,
                                                               previousGlyph, advance, text[i], parStroker, kerning);
                outGlyph.FLineBreakNb = lineBreakNb;
                // The first glyph after a line break starts at pen x 0, whatever the previous
                // advance was.
                if (lineBreakNb != 0)
                    outGlyph.FAdvance.x() = 0;
                ASSERT_ERROR(outGlyph.FGlyph != nullptr);
                if (outGlyph.FStrokeGlyph != nullptr)
                    ++paroutStrokeNb;
                // A glyph is moved, never copied, because it holds move-only GlyphHandles.
                paroutGlyphList.push_back(std::move(outGlyph));
            }
            ++i;
        }

        // Warns when runs start beyond the last character drawn.
        ASSERT_WARNING(itFont + 1 == parProperties.FFonts.end());
        ASSERT_WARNING(itColor + 1 == parProperties.FColors.end());
        if (itBorder != parProperties.FBorders.end())
            ASSERT_WARNING(itBorder + 1 == parProperties.FBorders.end());
    }

    // Gives the pixel step from parFirst's pen to parSecond's, measured as LoadPreProcessGlyph
    // measures FAdvance.x. It reloads the face's glyph slot.
    std::int32_t GetAdvance(wchar_t parFirst, wchar_t parSecond, FontProperties const& parFont, float parScale,
                            bool parKerning)
    {
        LoadFontSizeIFN(parFont, parScale);
        FT_Face const face = FaceOf(parFont);
        if (face == nullptr)
            return 0;
        FT_UInt const index1 = FT_Get_Char_Index(face, static_cast<FT_ULong>(parFirst));
        ASSERT_WARNING(index1 != 0, "Caractere inconnu: ", parFirst);
        FT_UInt const index2 = FT_Get_Char_Index(face, static_cast<FT_ULong>(parSecond));
        ASSERT_WARNING(index2 != 0, "Caractere inconnu: ", parSecond);

        FT_Load_Glyph(face, index1, FT_LOAD_DEFAULT);
        std::int64_t advance = face->glyph->advance.x >> 6;
        if (parKerning && index1 != 0 && index2 != 0)
        {
            FT_Vector kerning = {0, 0};
            FT_Get_Kerning(face, index1, index2, FT_KERNING_DEFAULT, &kerning);
            advance += kerning.x >> 6;
        }
        return static_cast<std::int32_t>(advance);
    }

    // Gives the 26.6 control box of one character. When a stroker is given, it is applied with
    // whatever radius was last set on it.
    FT_BBox GetBBox(wchar_t parCharacter, FontProperties const& parFont, float parScale, FT_Stroker parStroker)
    {
        FT_BBox box = {0, 0, 0, 0};
        LoadFontSizeIFN(parFont, parScale);
        FT_Face const face = FaceOf(parFont);
        if (face == nullptr)
            return box;
        FT_UInt const glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(parCharacter));
        FT_Error const fterrortest = FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT);
        ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_Load_Glyph(parFont.font->GetFace(), glyphIndex, FT_LOAD_DEFAULT)",
                     ": ", fterrortest);
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != FT_Err_Ok || glyph == nullptr)
            return box;
        if (parStroker != nullptr)
            FT_Glyph_StrokeBorder(&glyph, parStroker, false, true);
        // The handle releases the glyph when the function returns, after its box is read.
        GlyphHandle const outline(glyph);
        return CBoxOf(outline);
    }
} // namespace TextProcessor
} // namespace Global
