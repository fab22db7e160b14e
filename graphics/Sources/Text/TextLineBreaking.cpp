// Text processor, stage 2: line starts and their baseline advances, and the
// width and height limits of a paragraph (wrap at spaces, cut, ellipsis).
//
// Working values are signed 64-bit: a maximum smaller than the margins, a
// width that loses advances while walking back, never wrap around. Every walk
// stays within its line and every resume of the pass moves it forward, so
// the pass always ends.
//
// Sections: limits and measures · glyph removal and the ellipsis · vertical
// advances · the height rule · the width rules · the pass · the final check.
#include "graphics/Sources/Text/TextProcessor.h"

#include "utility/Sources/Assert.h"

#include <algorithm> // for std::max, std::min
#include <cstdint>
#include <limits>

namespace Global
{
namespace TextProcessor
{
    namespace
    {
        using GlyphList = std::vector<PreProcessGlyph>;

        // --- Limits and measures ------------------------------------------

        // The room left by two margins in a maximum, never below one pixel
        // (0 stays "no limit").
        std::int64_t RoomInside(std::uint32_t parMaximum, std::uint32_t parMargin1, std::uint32_t parMargin2)
        {
            if (parMaximum == 0)
                return 0;
            std::int64_t const room = static_cast<std::int64_t>(parMaximum) - parMargin1 - parMargin2;
            return std::max<std::int64_t>(room, 1);
        }

        std::int32_t ClampToInt32(std::int64_t parValue)
        {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                parValue, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        }

        std::int64_t Pixels(FT_Pos parValue)
        {
            return static_cast<std::int64_t>(parValue) >> 6;
        }

        // The left overhang of a line's first glyph: how far its ink reaches
        // left of its pen position.
        std::int64_t Overhang(PreProcessGlyph const& parGlyph)
        {
            return parGlyph.FBBox.xMin < 0 ? -Pixels(parGlyph.FBBox.xMin) : 0;
        }

        // The line height of a glyph's font run, 26.6.
        std::int64_t FontHeight(PreProcessGlyph const& parGlyph, float parScale)
        {
            LoadFontSizeIFN(parGlyph.FFont, parScale);
            if (parGlyph.FFont.font == nullptr || parGlyph.FFont.font->GetFace() == nullptr)
                return 0;
            FT_Face const face = parGlyph.FFont.font->GetFace();
            return face->size != nullptr ? face->size->metrics.height : 0;
        }

        struct Context
        {
            GlyphList& list;
            AdvancedTextProperties const& text;
            ParagraphProperties const& paragraph;
            float scale;
            FT_Stroker stroker;
            std::uint32_t& strokeNb;
            std::int64_t maxLineWidth;
            std::int64_t maxHeight;
        };

        // Right edge of an ellipsis placed after glyph k whose line position
        // is parLinePosition.
        std::int64_t EllipsisRightEdge(Context& parContext, std::size_t parK, std::int64_t parLinePosition)
        {
            PreProcessGlyph const& glyph = parContext.list[parK];
            std::int64_t const advance = GetAdvance(glyph.FCharacter, EllipsisCharacter, glyph.FFont, parContext.scale,
                                                    parContext.text.FKerning);
            FT_BBox const box = GetBBox(EllipsisCharacter, glyph.FFont, parContext.scale, nullptr);
            return parLinePosition + advance + Pixels(box.xMax);
        }

        // --- Glyph removal and the ellipsis -------------------------------

        // Removes the glyphs [parFirst, parLast), releasing their images and
        // keeping the outline count right.
        void RemoveGlyphs(Context& parContext, std::size_t parFirst, std::size_t parLast)
        {
            std::uint32_t& paroutStrokeNb = parContext.strokeNb;
            for (std::size_t k = parFirst; k < parLast; ++k)
            {
                if (parContext.list[k].FStrokeGlyph == nullptr)
                    continue;
                if (ASSERT_ERROR(paroutStrokeNb > 0))
                    --paroutStrokeNb;
            }
            parContext.list.erase(parContext.list.begin() + static_cast<std::ptrdiff_t>(parFirst),
                                  parContext.list.begin() + static_cast<std::ptrdiff_t>(parLast));
        }

        void RemoveGlyph(Context& parContext, std::size_t parId)
        {
            RemoveGlyphs(parContext, parId, parId + 1);
        }

        // The index of the next line start after parFrom, or the list's size.
        std::size_t NextLineStart(GlyphList const& parList, std::size_t parFrom)
        {
            std::size_t k = parFrom + 1;
            while (k < parList.size() && parList[k].FLineBreakNb == 0)
                ++k;
            return k;
        }

        // Inserts an ellipsis glyph right after glyph k, in glyph k's runs.
        void InsertEllipsis(Context& parContext, std::size_t parK)
        {
            PreProcessGlyph const& glyph = parContext.list[parK];
            std::int64_t previousAdvance = glyph.FHoriAdvance >> 6;
            bool const kerning = parContext.text.FKerning && glyph.FFont.font != nullptr &&
                                 glyph.FFont.font->GetFace() != nullptr && FT_HAS_KERNING(glyph.FFont.font->GetFace());
            PreProcessGlyph ellipsis =
                LoadPreProcessGlyph(glyph.FFont, parContext.scale, glyph.FColor, glyph.FBorder, &glyph, previousAdvance,
                                    EllipsisCharacter, parContext.stroker, kerning);
            if (ellipsis.FStrokeGlyph != nullptr)
                ++parContext.strokeNb;
            parContext.list.insert(parContext.list.begin() + static_cast<std::ptrdiff_t>(parK) + 1,
                                   std::move(ellipsis));
        }

        // --- Vertical advances --------------------------------------------

        // The largest font height among the glyphs [parFirst, parLast], 26.6.
        std::int64_t GroupHeight(Context& parContext, std::size_t parFirst, std::size_t parLast)
        {
            std::int64_t height = 0;
            for (std::size_t k = parFirst; k <= parLast && k < parContext.list.size(); ++k)
                height = std::max(height, FontHeight(parContext.list[k], parContext.scale));
            return height;
        }

        void SetLineAdvance(Context& parContext, std::size_t parId, std::int64_t parHeight)
        {
            PreProcessGlyph& glyph = parContext.list[parId];
            std::int64_t const line = Pixels(parHeight) + parContext.paragraph.FLineSpacing;
            std::int64_t const breakNb = glyph.FLineBreakNb;
            // Saturates at the largest advance instead of overflowing.
            std::int64_t const maximum = std::numeric_limits<std::int32_t>::max();
            glyph.FAdvance.y() = ClampToInt32(breakNb != 0 && line > maximum / breakNb ? maximum : line * breakNb);
        }

        // The nearest glyph at or before parFrom whose FAdvance.y is set, or 0.
        std::size_t PreviousLineStart(GlyphList const& parList, std::size_t parFrom)
        {
            std::size_t j = parFrom;
            while (j > 0 && parList[j].FAdvance.y() == 0)
                --j;
            return j;
        }

        // Rule for a line start met by the pass: the previous line start gets
        // its final advance, this one a provisional one.
        void SetLineAdvances(Context& parContext, std::size_t parId, std::uint32_t parLineStartNb)
        {
            std::int64_t provisional = 64;
            if (parLineStartNb > 0)
            {
                std::size_t const j = PreviousLineStart(parContext.list, parId);
                provisional = GroupHeight(parContext, j, parId);
                SetLineAdvance(parContext, j, provisional);
            }
            SetLineAdvance(parContext, parId, provisional);
        }

        // --- The pass -----------------------------------------------------

        struct Pass
        {
            std::size_t i = 0;
            std::int64_t currentLineWidth = 0;
            std::int64_t runningHeight = 0;
            std::uint32_t lineStartNb = 0;
            std::uint32_t lineGlyphNb = 0;
            std::size_t lastSpaceId = 0;
            std::size_t lineStartId = 0;
            bool firstLineHeightReported = false;
        };

        enum class Next
        {
            Continue, // the glyph stays; on to the next one
            Resume,   // go on at Pass::i, as a new glyph
            End       // the pass is over
        };

        // --- The height rule ----------------------------------------------

        // Ends the last kept line with an ellipsis, after a height cut.
        void EndLastLineWithEllipsis(Context& parContext)
        {
            GlyphList& list = parContext.list;
            if (list.empty())
                return;
            std::size_t const last = list.size() - 1;
            std::size_t k = last;
            if (parContext.maxLineWidth != 0)
            {
                std::size_t lineStart = last;
                while (lineStart > 0 && list[lineStart].FLineBreakNb == 0)
                    --lineStart;
                // When the ellipsis fits after no glyph, it follows the first.
                k = lineStart;
                std::int64_t width = Overhang(list[lineStart]);
                for (std::size_t j = lineStart; j <= last; ++j)
                {
                    width += list[j].FAdvance.x();
                    if (EllipsisRightEdge(parContext, j, width) >= parContext.maxLineWidth)
                        break;
                    k = j;
                }
            }
            RemoveGlyphs(parContext, k + 1, list.size());
            InsertEllipsis(parContext, k);
        }

        Next ApplyHeightLimit(Context& parContext, Pass& parPass)
        {
            PreProcessGlyph const& glyph = parContext.list[parPass.i];
            std::int64_t const inkHeight = Pixels(glyph.FBBox.yMax) - Pixels(glyph.FBBox.yMin);
            if (parPass.runningHeight + inkHeight <= parContext.maxHeight)
                return Next::Continue;
            if (parPass.lineStartNb == 0)
            {
                // No whole line above to keep: the first line stands, reported once.
                if (!parPass.firstLineHeightReported)
                    ASSERT_ERROR(false, "Not Implemented.");
                parPass.firstLineHeightReported = true;
                return Next::Continue;
            }
            std::int64_t const i = static_cast<std::int64_t>(parPass.lineStartId) - 1;
            RemoveGlyphs(parContext, parPass.lineStartId, parContext.list.size());
            CLAVINA_ASSERT_CHECK("Error", "i != 0", i > 0);
            switch (parContext.paragraph.FHeightOverflow)
            {
            case SizeOverflow::Cut:
                break;
            case SizeOverflow::Ellipsis:
                EndLastLineWithEllipsis(parContext);
                break;
            default:
                ASSERT_ERROR(false);
                break;
            }
            return Next::End;
        }

        // --- The width rules ----------------------------------------------

        // Cut: the line keeps one glyph fewer than fits, never losing its
        // first glyph; a line too narrow for its first glyph keeps it alone.
        Next CutLine(Context& parContext, Pass& parPass)
        {
            std::size_t const first = std::max(parPass.i == 0 ? 0 : parPass.i - 1, parPass.lineStartId + 1);
            std::size_t const next = NextLineStart(parContext.list, first == 0 ? 0 : first - 1);
            RemoveGlyphs(parContext, first, std::max(first, next));
            parPass.i = first;
            return parPass.i < parContext.list.size() ? Next::Resume : Next::End;
        }

        // Ellipsis, CutStyle::Word: walks back within the line until the
        // ellipsis fits after glyph k.
        std::size_t WalkBackOverGlyphs(Context& parContext, Pass const& parPass, std::size_t parK,
                                       std::int64_t& parWidth)
        {
            std::size_t k = parK;
            while (k > parPass.lineStartId && EllipsisRightEdge(parContext, k, parWidth) > parContext.maxLineWidth)
            {
                parWidth -= parContext.list[k].FAdvance.x();
                --k;
            }
            return k;
        }

        // Ellipsis, CutStyle::Space: walks back word by word; a line without
        // a space to cut at is cut inside its word.
        std::size_t WalkBackOverWords(Context& parContext, Pass const& parPass, std::size_t parK,
                                      std::int64_t& parWidth)
        {
            GlyphList const& list = parContext.list;
            std::size_t k = parK;
            while (k != 0 && EllipsisRightEdge(parContext, k, parWidth) > parContext.maxLineWidth)
            {
                std::size_t space = k;
                std::int64_t width = parWidth;
                while (space > parPass.lineStartId && list[space].FCharacter != L' ')
                {
                    width -= list[space].FAdvance.x();
                    --space;
                }
                if (space <= parPass.lineStartId || list[space].FCharacter != L' ')
                    return WalkBackOverGlyphs(parContext, parPass, k, parWidth);
                parWidth = width - list[space].FAdvance.x();
                k = space - 1;
            }
            return k;
        }

        Next EllipsisLine(Context& parContext, Pass& parPass)
        {
            GlyphList& list = parContext.list;
            std::size_t const i = parPass.i;
            std::size_t const lastSpaceId = parPass.lastSpaceId;
            if (parPass.lineGlyphNb == 0)
                ASSERT_ERROR(false, "Not Implemented.");
            std::int64_t width = parPass.currentLineWidth;
            std::size_t k = i;
            if (parContext.paragraph.FCutStyle == CutStyle::Word)
            {
                k = WalkBackOverGlyphs(parContext, parPass, i, width);
            }
            else if (parContext.paragraph.FCutStyle == CutStyle::Space)
            {
                if (lastSpaceId != 0 && lastSpaceId == list.size() - 1)
                {
                    ASSERT_ERROR(lastSpaceId == i);
                    RemoveGlyph(parContext, lastSpaceId);
                    return Next::End;
                }
                k = WalkBackOverWords(parContext, parPass, i, width);
            }
            std::size_t const next = NextLineStart(list, k);
            RemoveGlyphs(parContext, k + 1, next);
            InsertEllipsis(parContext, k);
            parPass.i = k + 2;
            return parPass.i < list.size() ? Next::Resume : Next::End;
        }

        Next WrapLine(Context& parContext, Pass& parPass)
        {
            GlyphList& list = parContext.list;
            std::size_t const i = parPass.i;
            std::size_t const lastSpaceId = parPass.lastSpaceId;
            if (parPass.lineGlyphNb == 0)
            {
                PreProcessGlyph const& glyph = list[i];
                ASSERT_WARNING(false, "Line width too small for 1 glyph", "Width: ",
                               static_cast<unsigned int>(std::min<std::int64_t>(parContext.maxLineWidth,
                                                                                std::numeric_limits<unsigned>::max())),
                               ", ", static_cast<long>(Pixels(glyph.FBBox.xMax) - Pixels(glyph.FBBox.xMin)));
                ASSERT_ERROR(false, "Not Implemented.");
            }
            if (parContext.paragraph.FCutStyle == CutStyle::Word)
            {
                ASSERT_WARNING(false,
                               "Hyphenation not implemented. Do not use CutStyle::Word with SizeOverflow::NewLine");
                // A glyph that already begins its line cannot be broken before
                // again: the line runs over instead.
                if (i == 0 || i - 1 <= parPass.lineStartId)
                    return Next::Continue;
                ++list[i - 1].FLineBreakNb;
                parPass.i = i - 1;
                return Next::Resume;
            }
            if (parContext.paragraph.FCutStyle != CutStyle::Space)
                return Next::Continue;
            if (lastSpaceId == 0)
            {
                ASSERT_ERROR(false, "Not Implemented.");
                return Next::Continue;
            }
            if (lastSpaceId + 1 < list.size())
            {
                ++list[lastSpaceId + 1].FLineBreakNb;
                RemoveGlyph(parContext, lastSpaceId);
                parPass.i = lastSpaceId;
                return Next::Resume;
            }
            ASSERT_ERROR(lastSpaceId == i);
            RemoveGlyph(parContext, lastSpaceId);
            return Next::End;
        }

        Next ApplyWidthLimit(Context& parContext, Pass& parPass)
        {
            switch (parContext.paragraph.FWidthOverflow)
            {
            case SizeOverflow::Cut:
                return CutLine(parContext, parPass);
            case SizeOverflow::Ellipsis:
                return EllipsisLine(parContext, parPass);
            case SizeOverflow::NewLine:
                return WrapLine(parContext, parPass);
            default:
                ASSERT_ERROR(false);
                return Next::Continue;
            }
        }

        // One glyph of the pass (steps 1 to 5).
        Next ExamineGlyph(Context& parContext, Pass& parPass)
        {
            GlyphList& paroutGlyphList = parContext.list;
            std::size_t const i = parPass.i;
            PreProcessGlyph& glyph = paroutGlyphList[i];
            if (glyph.FLineBreakNb > 0)
            {
                SetLineAdvances(parContext, i, parPass.lineStartNb);
                parPass.runningHeight += glyph.FAdvance.y();
                parPass.currentLineWidth = 0;
                parPass.lineGlyphNb = 0;
                parPass.lastSpaceId = 0;
                parPass.lineStartId = i;
                ++parPass.lineStartNb;
            }
            if (glyph.FCharacter == L' ')
                parPass.lastSpaceId = i;
            if (parPass.currentLineWidth == 0 && glyph.FBBox.xMin < 0)
                parPass.currentLineWidth = -Pixels(glyph.FBBox.xMin);
            parPass.currentLineWidth += glyph.FAdvance.x();

            if (parContext.maxHeight != 0)
            {
                Next const next = ApplyHeightLimit(parContext, parPass);
                if (next != Next::Continue)
                    return next;
            }
            std::int64_t const currentLineWidth = parPass.currentLineWidth;
            std::int64_t const maxLineWidth = parContext.maxLineWidth;
            if (maxLineWidth != 0 && currentLineWidth + Pixels(glyph.FBBox.xMax) > maxLineWidth)
            {
                if (i != 0)
                    ASSERT_ERROR(currentLineWidth - glyph.FAdvance.x() + (paroutGlyphList[i - 1].FBBox.xMax >> 6) <=
                                 maxLineWidth);
                return ApplyWidthLimit(parContext, parPass);
            }
            return Next::Continue;
        }

        // --- The final check ----------------------------------------------

        void CheckLineWidths(Context& parContext)
        {
            GlyphList const& list = parContext.list;
            std::int64_t const maxLineWidth = parContext.maxLineWidth;
            std::int64_t linePosition = 0;
            for (std::size_t k = 0; k < list.size(); ++k)
            {
                bool const lineStart = k == 0 || list[k].FAdvance.y() > 0;
                if (lineStart && k != 0)
                {
                    std::int64_t const currentLineWidth = linePosition + Pixels(list[k - 1].FBBox.xMax);
                    ASSERT_ERROR(currentLineWidth <= maxLineWidth);
                }
                if (lineStart)
                    linePosition = Overhang(list[k]);
                linePosition += list[k].FAdvance.x();
            }
        }
    } // namespace

    void ProcessOverflow(std::vector<PreProcessGlyph>& paroutGlyphList, AdvancedTextProperties const& parTextProperties,
                         float parScale, ParagraphProperties const& parProperties, FT_Stroker parStroker,
                         std::uint32_t& paroutStrokeNb)
    {
        Context context{paroutGlyphList, parTextProperties, parProperties, parScale, parStroker, paroutStrokeNb, 0, 0};
        std::int64_t const horizontalMargins =
            static_cast<std::int64_t>(parProperties.FPixelMargin[0]) + parProperties.FPixelMargin[2];
        CLAVINA_ASSERT_CHECK("Error",
                             "parProperties.FMaxWidth == 0 || parProperties.FMaxWidth > parProperties.FPixelMargin[0] "
                             "+ parProperties.FPixelMargin[2]",
                             parProperties.FMaxWidth == 0 || parProperties.FMaxWidth > horizontalMargins);
        if (parProperties.FWidthOverflow != SizeOverflow::None)
            context.maxLineWidth =
                RoomInside(parProperties.FMaxWidth, parProperties.FPixelMargin[0], parProperties.FPixelMargin[2]);
        if (parProperties.FHeightOverflow != SizeOverflow::None)
            context.maxHeight =
                RoomInside(parProperties.FMaxHeight, parProperties.FPixelMargin[1], parProperties.FPixelMargin[3]);

        Pass pass;
        while (pass.i < paroutGlyphList.size())
        {
            Next const next = ExamineGlyph(context, pass);
            if (next == Next::End)
                break;
            if (next == Next::Resume)
                continue;
            ++pass.lineGlyphNb;
            ++pass.i;
        }

        if (pass.lineStartNb > 0 && !paroutGlyphList.empty())
        {
            std::size_t const last = PreviousLineStart(paroutGlyphList, paroutGlyphList.size() - 1);
            SetLineAdvance(context, last, GroupHeight(context, last, paroutGlyphList.size() - 1));
        }
        if (context.maxLineWidth != 0)
            CheckLineWidths(context);
    }
} // namespace TextProcessor
} // namespace Global
