// Text processor: the layout pipeline (PreProcess), stage 3 (alignment of the
// lines by paragraph style) and stage 4 (placement of the Glyph list and the
// bitmap's metrics).
#include "graphics/Sources/Text/TextProcessor.h"

#include "graphics/Sources/Text/FontManager.h"
#include "utility/Sources/Assert.h"

#include <algorithm> // for std::min, std::max, std::clamp
#include <limits>

namespace Global
{
namespace TextProcessor
{
    namespace
    {
        using GlyphList = std::vector<PreProcessGlyph>;

        // Converts 26.6 to pixels by dropping the fraction: 130 gives 2 and -1 gives -1.
        std::int64_t Pixels(FT_Pos parValue)
        {
            return static_cast<std::int64_t>(parValue) >> 6;
        }

        std::int32_t ClampToInt32(std::int64_t parValue)
        {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                parValue, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        }

        // Negative values become 0.
        std::uint32_t ClampToUInt32(std::int64_t parValue)
        {
            return static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(parValue, 0, std::numeric_limits<std::uint32_t>::max()));
        }

        // --- Alignment ----------------------------------------------------

        // The index of each line's first glyph: the text's first glyph and
        // every glyph whose FAdvance.y is positive.
        std::vector<std::size_t> LineStarts(GlyphList const& parList)
        {
            // A positive FAdvance.y marks a glyph that begins a new line; glyph 0 always begins
            // one.
            std::vector<std::size_t> starts;
            for (std::size_t k = 0; k < parList.size(); ++k)
            {
                if (k == 0 || parList[k].FAdvance.y() > 0)
                    starts.push_back(k);
            }
            return starts;
        }

        // Line position of the last glyph plus its right ink edge; the line
        // start's own FAdvance.x counts.
        std::int64_t LineWidth(GlyphList const& parList, std::size_t parFirst, std::size_t parEnd)
        {
            PreProcessGlyph const& first = parList[parFirst];
            // A negative left bearing on the line's first glyph adds its overhang: an xMin of -128
            // adds 2.
            std::int64_t width = first.FBBox.xMin < 0 ? -Pixels(first.FBBox.xMin) : 0;
            for (std::size_t k = parFirst; k < parEnd; ++k)
                width += parList[k].FAdvance.x();
            // Adds the last glyph's right ink edge past its pen. Steps of 0, 10 and 10 with a last
            // xMax of 8*64 give 28.
            return width + Pixels(parList[parEnd - 1].FBBox.xMax);
        }

        std::int64_t AlignmentWidth(GlyphList const& parList, std::vector<std::size_t> const& parStarts,
                                    ParagraphProperties const& parProperties)
        {
            // When wrapping at a maximum width, the target is that width minus the left and right
            // margins, at least 1. A width of 200 with margins 10 and 10 gives 180. Otherwise the
            // target is the widest line.
            if (parProperties.FWidthOverflow == SizeOverflow::NewLine && parProperties.FMaxWidth != 0)
            {
                std::int64_t const room = static_cast<std::int64_t>(parProperties.FMaxWidth) -
                                          parProperties.FPixelMargin[0] - parProperties.FPixelMargin[2];
                return std::max<std::int64_t>(room, 1);
            }
            std::int64_t widest = 0;
            for (std::size_t line = 0; line < parStarts.size(); ++line)
            {
                std::size_t const end = line + 1 < parStarts.size() ? parStarts[line + 1] : parList.size();
                widest = std::max(widest, LineWidth(parList, parStarts[line], end));
            }
            return widest;
        }

        // Pen positions of one line from a starting x; the glyphs after a
        // space move by the space's extra room (Justify).
        void PlaceLine(GlyphList& parList, std::size_t parFirst, std::size_t parEnd, std::int64_t parStartX,
                       std::int64_t parPenY, std::int64_t parShare = 0, std::int64_t parRemainder = 0)
        {
            // Rewrites FAdvance from a relative step into an absolute pen (x, parPenY), which
            // GetRenderGlyphs later reads. Each space adds parShare to the glyphs after it, and
            // the first parRemainder spaces add 1 more. For example, extra 7 over 3 spaces gives a
            // share of 2 and a remainder of 1: +3, +2, +2.
            std::int64_t x = parStartX;
            for (std::size_t k = parFirst; k < parEnd; ++k)
            {
                PreProcessGlyph& glyph = parList[k];
                x += glyph.FAdvance.x();
                glyph.FAdvance = MyVector<std::int32_t, 2>(ClampToInt32(x), ClampToInt32(parPenY));
                if (glyph.FCharacter == L' ')
                {
                    x += parShare;
                    if (parRemainder > 0)
                    {
                        ++x;
                        --parRemainder;
                    }
                }
            }
        }

        // The first line's baseline: below 0 when the text begins with line
        // breaks, in every style.
        std::int64_t FirstLineY(GlyphList const& parList)
        {
            return !parList.empty() && parList[0].FAdvance.y() > 0 ? parList[0].FAdvance.y() : 0;
        }

        // Keeps a running pen. At a line start x restarts at 0, dropping that glyph's own x step,
        // while y steps accumulate.
        void AlignLeft(GlyphList& parList)
        {
            std::int64_t penX = 0;
            std::int64_t penY = 0;
            for (PreProcessGlyph& glyph : parList)
            {
                if (glyph.FAdvance.y() > 0)
                {
                    penX = 0;
                    penY += glyph.FAdvance.y();
                }
                else
                {
                    penX += glyph.FAdvance.x();
                    penY += glyph.FAdvance.y();
                }
                glyph.FAdvance = MyVector<std::int32_t, 2>(ClampToInt32(penX), ClampToInt32(penY));
            }
        }

        // Places each line from startX: the free room for Right, or half of it for Center. penY
        // starts at the first line's baseline and gains each next line's y step.
        void AlignRightOrCenter(GlyphList& parList, std::vector<std::size_t> const& parStarts,
                                std::int64_t parAlignmentWidth, bool parCenter)
        {
            std::int64_t const maxLineWidth = parAlignmentWidth;
            std::int64_t penY = FirstLineY(parList);
            for (std::size_t line = 0; line < parStarts.size(); ++line)
            {
                std::size_t const end = line + 1 < parStarts.size() ? parStarts[line + 1] : parList.size();
                std::int64_t const lineWidth = LineWidth(parList, parStarts[line], end);
                ASSERT_ERROR(maxLineWidth >= lineWidth);
                std::int64_t const freeRoom = maxLineWidth - lineWidth;
                // Rounded down, so that an odd pixel goes to the right.
                std::int64_t const startX =
                    parCenter ? (freeRoom >= 0 ? freeRoom / 2 : -((1 - freeRoom) / 2)) : freeRoom;
                // The next line's start glyph lies outside this line's range, so its y step is
                // still a relative step.
                std::int64_t const nextAdvanceY = end < parList.size() ? parList[end].FAdvance.y() : 0;
                PlaceLine(parList, parStarts[line], end, startX, penY);
                if (end < parList.size())
                    penY += nextAdvanceY;
            }
        }

        // Stretches only lines that contain a space and are followed by a line start whose x step
        // is at least 1. Glyphs after a newline get an x step of 0, so lines ending at a newline,
        // and the last line, stay left-aligned.
        void AlignJustify(GlyphList& parList, std::vector<std::size_t> const& parStarts, std::int64_t parAlignmentWidth)
        {
            std::int64_t const maxLineWidth = parAlignmentWidth;
            std::int64_t penY = FirstLineY(parList);
            for (std::size_t line = 0; line < parStarts.size(); ++line)
            {
                std::size_t const first = parStarts[line];
                std::size_t const end = line + 1 < parStarts.size() ? parStarts[line + 1] : parList.size();
                std::int64_t const lineWidth = LineWidth(parList, first, end);
                std::int64_t spaceNb = 0;
                for (std::size_t k = first; k < end; ++k)
                    spaceNb += parList[k].FCharacter == L' ' ? 1 : 0;
                bool const wrapped = end < parList.size() && parList[end].FAdvance.x() >= 1;
                if (spaceNb == 0 || !wrapped)
                {
                    PlaceLine(parList, first, end, 0, penY);
                }
                else
                {
                    ASSERT_ERROR(maxLineWidth >= lineWidth);
                    // An over-long line keeps its spaces as they are.
                    std::int64_t const extra = std::max<std::int64_t>(maxLineWidth - lineWidth, 0);
                    std::int64_t const share = extra / spaceNb;
                    PlaceLine(parList, first, end, 0, penY, share, extra - share * spaceNb);
                }
                if (end < parList.size())
                {
                    // The next start's step is consumed and zeroed before that line is measured
                    // and placed, so that line begins at x 0.
                    penY += parList[end].FAdvance.y();
                    parList[end].FAdvance = MyVector<std::int32_t, 2>(0, 0);
                }
            }
        }

        // --- Placement ----------------------------------------------------

        struct Extents
        {
            // Running ink bounds in layout pixels. They start at 0, so the pen origin is always
            // inside.
            std::int64_t minX = 0;
            std::int64_t minY = 0;
            std::int64_t maxX = 0;
            std::int64_t maxY = 0;
            // The smallest character-box top seen; outline entries leave it untouched.
            std::int64_t lineTop = 0;

            void AddX(std::int64_t parMin, std::int64_t parMax)
            {
                minX = std::min(minX, parMin);
                maxX = std::max(maxX, parMax);
            }
            void AddY(std::int64_t parMin, std::int64_t parMax)
            {
                minY = std::min(minY, parMin);
                maxY = std::max(maxY, parMax);
            }
        };

        // position is the bitmap's top-left: pen x plus left bearing, and pen y minus top bearing,
        // since y grows downward. sizeX and sizeY keep the box edges relative to the pen;
        // DrawEntry checks the sizeY span against the bitmap rows.
        void SetRanges(Glyph& parEntry, FT_BBox const& parBox, MyVector<std::int32_t, 2> const& parPen)
        {
            parEntry.position = MyVector<std::int32_t, 2>(ClampToInt32(parPen.x() + Pixels(parBox.xMin)),
                                                          ClampToInt32(parPen.y() - Pixels(parBox.yMax)));
            parEntry.sizeX =
                MyVector<std::int32_t, 2>(ClampToInt32(Pixels(parBox.xMin)), ClampToInt32(Pixels(parBox.xMax)));
            parEntry.sizeY =
                MyVector<std::int32_t, 2>(ClampToInt32(Pixels(parBox.yMin)), ClampToInt32(Pixels(parBox.yMax)));
        }

        // Horizontal ink always counts; vertical ink counts only when line boxes do not give the
        // height.
        void AddInkExtents(Extents& parExtents, Glyph const& parEntry, FT_BBox const& parBox, bool parVertical)
        {
            std::int64_t const x = parEntry.position.x();
            std::int64_t const y = parEntry.position.y();
            parExtents.AddX(x, x + Pixels(parBox.xMax) - Pixels(parBox.xMin));
            if (parVertical)
                parExtents.AddY(y, y + Pixels(parBox.yMax) - Pixels(parBox.yMin));
        }

        // Moves the bitmap out of the PreProcessGlyph into the entry. The entry's box, used for
        // the caret, starts at the line top (pen y minus ascender), is xMax pixels wide and one
        // line high.
        void PlaceCharacter(Glyph& renderGlyph, PreProcessGlyph& glyph, float parScale, bool parUseLineHeight,
                            Extents& parExtents)
        {
            MyVector<std::int32_t, 2> const pen = glyph.FAdvance;
            renderGlyph.FGlyph = std::move(glyph.FGlyph);
            ASSERT_FATAL(renderGlyph.FGlyph != nullptr);
            SetRanges(renderGlyph, glyph.FBBox, pen);
            renderGlyph.color = glyph.FColor;
            renderGlyph.maxBlend = false;
            // 26.6 to pixels.
            renderGlyph.advance = glyph.FHoriAdvance >> 6;
            renderGlyph.character = glyph.FCharacter;

            std::int64_t ascender = 0;
            std::int64_t height = 0;
            // Resizes the run's face so that the ascender and height match this scale.
            LoadFontSizeIFN(glyph.FFont, parScale);
            if (glyph.FFont.font != nullptr && glyph.FFont.font->GetFace() != nullptr)
            {
                ASSERT_ERROR(FT_IS_SCALABLE(glyph.FFont.font->GetFace()));
                FT_Face const face = glyph.FFont.font->GetFace();
                if (face->size != nullptr)
                {
                    ascender = Pixels(face->size->metrics.ascender);
                    height = Pixels(face->size->metrics.height);
                }
            }
            float const top = static_cast<float>(pen.y() - ascender);
            renderGlyph.box =
                BoundingBox(float2(static_cast<float>(renderGlyph.position.x()), top),
                            float2(static_cast<float>(Pixels(glyph.FBBox.xMax)), static_cast<float>(height)));

            AddInkExtents(parExtents, renderGlyph, glyph.FBBox, !parUseLineHeight);
            // The float top is truncated toward zero.
            std::int64_t const boxTop = static_cast<std::int64_t>(renderGlyph.box.GetPosition().y());
            if (parUseLineHeight)
                parExtents.AddY(boxTop, boxTop + static_cast<std::int64_t>(renderGlyph.box.GetSize().y()));
            parExtents.lineTop = std::min(parExtents.lineTop, boxTop);
        }

        // Shares the character's pen, so the outline lines up under it. It adds ink only, neither
        // a line box nor a lineTop.
        void PlaceOutline(Glyph& renderStroke, PreProcessGlyph& glyph, bool parUseLineHeight, Extents& parExtents)
        {
            renderStroke.FGlyph = std::move(glyph.FStrokeGlyph);
            ASSERT_FATAL(renderStroke.FGlyph != nullptr);
            SetRanges(renderStroke, glyph.FStrokeBBox, glyph.FAdvance);
            renderStroke.color = glyph.FStrokeColor;
            renderStroke.maxBlend = true;
            renderStroke.advance = glyph.FHoriAdvance >> 6;
            renderStroke.character = glyph.FCharacter;
            AddInkExtents(parExtents, renderStroke, glyph.FStrokeBBox, !parUseLineHeight);
        }
    } // namespace

    // Line starts and the target width are taken from the relative steps before any style rewrites
    // FAdvance into pens.
    void ApplyParagraphStyle(std::vector<PreProcessGlyph>& paroutGlyphList, ParagraphProperties const& parProperties)
    {
        std::vector<std::size_t> const starts = LineStarts(paroutGlyphList);
        std::int64_t const alignmentWidth = AlignmentWidth(paroutGlyphList, starts, parProperties);
        switch (parProperties.FParagraphStyle)
        {
        case ParagraphStyle::Left:
            AlignLeft(paroutGlyphList);
            break;
        case ParagraphStyle::Right:
            AlignRightOrCenter(paroutGlyphList, starts, alignmentWidth, false);
            break;
        case ParagraphStyle::Center:
            AlignRightOrCenter(paroutGlyphList, starts, alignmentWidth, true);
            break;
        case ParagraphStyle::Justify:
            AlignJustify(paroutGlyphList, starts, alignmentWidth);
            break;
        default:
            ASSERT_ERROR(false, "Unknown Paragraph Style");
            break;
        }
    }

    // Fills the output with every outline entry first, then every character entry, both in text
    // order. The glyph handles are moved out of parGlyphList, leaving them empty. Everything is
    // then shifted so that the ink minimum lands on the top-left margin.
    TextMetrics GetRenderGlyphs(std::vector<Glyph>& paroutGlyphList, std::vector<PreProcessGlyph>& parGlyphList,
                                float parScale, MyVector<std::uint32_t, 4> const& parMargin, std::uint32_t parStrokeNb,
                                bool parUseLineHeight)
    {
        TextMetrics metrics;
        // ASSERT_ERROR yields the checked condition, so a non-empty list is cleared.
        if (!ASSERT_ERROR(paroutGlyphList.empty()))
            paroutGlyphList.clear();
        // The outline entries are counted again: a wrong count must not move
        // a character entry out of the list.
        std::size_t strokeNb = 0;
        for (PreProcessGlyph const& glyph : parGlyphList)
            strokeNb += glyph.FStrokeGlyph != nullptr ? 1 : 0;
        ASSERT_ERROR(strokeNb == parStrokeNb);
        (void)parStrokeNb;
        // Every slot is filled exactly once below: outlines from 0 and character i at strokeNb +
        // i.
        paroutGlyphList.resize(strokeNb + parGlyphList.size());

        Extents extents;
        std::size_t strokeId = 0;
        for (std::size_t i = 0; i < parGlyphList.size(); ++i)
        {
            PreProcessGlyph& glyph = parGlyphList[i];
            if (glyph.FStrokeGlyph != nullptr)
                PlaceOutline(paroutGlyphList[strokeId++], glyph, parUseLineHeight, extents);
            PlaceCharacter(paroutGlyphList[strokeNb + i], glyph, parScale, parUseLineHeight, extents);
        }

        // An ink minimum x of -3 with a left margin of 5 gives a shift of 8.
        std::int64_t const offsetX = static_cast<std::int64_t>(parMargin[0]) - extents.minX;
        std::int64_t const offsetY = static_cast<std::int64_t>(parMargin[1]) - extents.minY;
        // Width is ink span plus margins; height adds one row. For example, x from -3 to 97 with
        // margins 5 and 5 gives 110, and y from 0 to 20 with margins 2 and 2 gives 25.
        metrics.FSize =
            MyVector<std::uint32_t, 2>(ClampToUInt32(extents.maxX - extents.minX + parMargin[0] + parMargin[2]),
                                       ClampToUInt32(extents.maxY - extents.minY + 1 + parMargin[1] + parMargin[3]));
        if (offsetX != 0 || offsetY != 0)
        {
            for (auto it = paroutGlyphList.begin(); it != paroutGlyphList.end(); ++it)
            {
                ASSERT_FATAL(it->FGlyph != nullptr);
                it->position = MyVector<std::int32_t, 2>(ClampToInt32(it->position.x() + offsetX),
                                                         ClampToInt32(it->position.y() + offsetY));
                it->box.Position() =
                    it->box.GetPosition() + float2(static_cast<float>(offsetX), static_cast<float>(offsetY));
            }
        }
        // The origin offset is measured in the shifted ink space, margins excluded: minX -3 gives
        // x 3.
        metrics.FOriginOffset =
            MyVector<std::int32_t, 2>(ClampToInt32(-extents.minX), ClampToInt32(extents.lineTop - extents.minY));
        return metrics;
    }

    // Runs the stages in order: glyph loading, ProcessOverflow (with any non-zero override
    // replacing the maximum width or height), ApplyParagraphStyle, then GetRenderGlyphs.
    // parTextProperties is passed on to ProcessOverflow.
    TextMetrics PreProcess(std::vector<Glyph>& paroutGlyphList, AdvancedTextProperties& parTextProperties,
                           ParagraphProperties const& parProperties, float parScale,
                           MyVector<std::uint32_t, 2> const& parSizeOverride)
    {
        bool const hasFonts = ASSERT_ERROR(!parTextProperties.FFonts.empty());
        bool const hasColors = ASSERT_ERROR(!parTextProperties.FColors.empty());
        ASSERT_ERROR(!parTextProperties.FBorders.empty());

        std::vector<PreProcessGlyph> glyphList;
        std::uint32_t strokeNb = 0;
        // Without a font or a colour there is nothing to draw: an empty layout.
        if (!hasFonts || !hasColors)
            return GetRenderGlyphs(paroutGlyphList, glyphList, parScale, parProperties.FPixelMargin, 0,
                                   parTextProperties.FUseLineHeight);

        FT_Stroker stroker = nullptr;
        // A stroker is fetched only when the first border run has a size.
        if (!parTextProperties.FBorders.empty() && parTextProperties.FBorders[0].first.size != 0 &&
            ASSERT_FATAL(FontManager::HasInstance()))
            stroker = FontManager::GetInstance()->GetStroker();

        // There is at most one glyph per character.
        glyphList.reserve(parTextProperties.FText.size());
        LoadPreProcessGlyphList(glyphList, parTextProperties, parScale, stroker, strokeNb);

        // A copy, so the overrides do not reach the caller's properties.
        ParagraphProperties properties = parProperties;
        if (parSizeOverride.x() != 0)
            properties.FMaxWidth = parSizeOverride.x();
        if (parSizeOverride.y() != 0)
            properties.FMaxHeight = parSizeOverride.y();

        ProcessOverflow(glyphList, parTextProperties, parScale, properties, stroker, strokeNb);
        ApplyParagraphStyle(glyphList, properties);
        bool const empty = glyphList.empty();
        TextMetrics metrics = GetRenderGlyphs(paroutGlyphList, glyphList, parScale, parProperties.FPixelMargin,
                                              strokeNb, parTextProperties.FUseLineHeight);
        // An empty layout still gets one line of the first font's height. With margins 2 and 2 and
        // a line of 18, the height is 5 + 18 = 23.
        if (empty)
        {
            FontProperties const& font = parTextProperties.FFonts[0].first;
            if (ASSERT_FATAL(parTextProperties.FFonts[0].first.font != nullptr))
            {
                LoadFontSizeIFN(font, parScale);
                FT_Face const face = font.font->GetFace();
                if (face != nullptr && face->size != nullptr)
                    metrics.FSize.y() = ClampToUInt32(static_cast<std::int64_t>(metrics.FSize.y()) +
                                                      Pixels(face->size->metrics.height));
            }
            // An empty layout has no ink to offset from.
            metrics.FOriginOffset = MyVector<std::int32_t, 2>(0, 0);
        }
        return metrics;
    }
} // namespace TextProcessor
} // namespace Global
