// Layout: the metrics of empty and one-glyph texts, bearings, the four
// paragraph styles on hand-made lines and on real text, and line heights.
#include "TextFixture.h"

namespace TextTests
{
using TextLayoutTest = TextTest;

namespace
{
    // A glyph of a hand-made working list: pen step, ink from 0 to parInk.
    PreProcessGlyph Step(wchar_t parCharacter, int parAdvanceX, int parInk, int parAdvanceY = 0,
                         std::uint32_t parLineBreakNb = 0)
    {
        // The hand-made glyph has no ink height: the box runs from 0 to parInk pixels in x, in
        // FreeType's 26.6 units (times 64), and from 0 to 0 in y.
        PreProcessGlyph glyph;
        glyph.FCharacter = parCharacter;
        glyph.FAdvance = MyVector<std::int32_t, 2>(parAdvanceX, parAdvanceY);
        glyph.FLineBreakNb = parLineBreakNb;
        glyph.FBBox = FT_BBox{0, 0, parInk * 64, 0};
        return glyph;
    }

    // Before styling, the working list's FAdvance.x() is a step from the previous glyph; the
    // expectations below read it after ApplyParagraphStyle as each glyph's pen on its line.
    std::vector<int> PenX(std::vector<PreProcessGlyph> const& parGlyphs)
    {
        std::vector<int> pens;
        for (PreProcessGlyph const& glyph : parGlyphs)
            pens.push_back(glyph.FAdvance.x());
        return pens;
    }

    // The right ink edge is the entry's x plus its bitmap width, which is the span from sizeX[0]
    // to sizeX[1].
    int Right(Glyph const& parEntry)
    {
        return parEntry.position.x() + parEntry.sizeX[1] - parEntry.sizeX[0];
    }
} // namespace

TEST_F(TextLayoutTest, EmptyAndOneGlyphMetrics)
{
    // Margins are left, top, right, bottom. With empty text, the width is 3 + 5 = 8, and the
    // height is one line height plus one row plus 4 + 6.
    ParagraphProperties margins;
    margins.FPixelMargin = Margin(3u, 4u, 5u, 6u);
    std::vector<Glyph> entries;
    TextMetrics metrics;
    EXPECT_TRUE(ReportsOf([&] { metrics = Layout(entries, Text(L""), margins); }).empty());
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(metrics.FSize.x(), 8u);
    EXPECT_EQ(metrics.FSize.y(), static_cast<std::uint32_t>(LineHeight() + 1 + 10));
    EXPECT_EQ(metrics.FOriginOffset.x(), 0);
    EXPECT_EQ(metrics.FOriginOffset.y(), 0);

    // A capital on the baseline with a positive bearing: the bearing counts,
    // and the bitmap has one row more than its ink.
    Ink const h = InkOf(L'H');
    // These are preconditions on the face, not on the processor: 'H' starts right of its pen and
    // sits exactly on the baseline.
    ASSERT_GT(h.left, 0);
    ASSERT_EQ(h.bottom, 0);
    metrics = Layout(entries, Text(L"H"));
    ASSERT_EQ(entries.size(), 1u);
    // The width is the ink's right edge measured from the pen, so it includes the left bearing
    // rather than only the bitmap width.
    EXPECT_EQ(metrics.FSize.x(), static_cast<std::uint32_t>(h.right));
    EXPECT_EQ(metrics.FSize.y(), static_cast<std::uint32_t>(h.top - h.bottom + 1));
    EXPECT_EQ(entries[0].position.x(), h.left);
    EXPECT_EQ(entries[0].position.y(), 0);
    EXPECT_EQ(entries[0].advance, Advance(L'H'));
    // The line box begins at the ascender above the baseline, so its top lies Ascender() − h.top
    // above the bitmap's top, and it is one line tall.
    EXPECT_EQ(entries[0].box.GetPosition().y(), static_cast<float>(h.top - Ascender()));
    EXPECT_EQ(entries[0].box.GetSize().x(), static_cast<float>(h.right));
    EXPECT_EQ(entries[0].box.GetSize().y(), static_cast<float>(LineHeight()));

    // A negative bearing grows the bitmap to the left.
    entries.clear();
    // At size 60, 'j' reaches left of its pen. The layout then shifts everything right by the
    // overhang, so the entry starts at x 0 and the origin offset records the shift.
    Ink const j = InkOf(L'j', 60);
    ASSERT_LT(j.left, 0) << "Liberation Sans' j reaches left of its pen";
    metrics = Layout(entries, Text(L"j", 60));
    EXPECT_EQ(metrics.FOriginOffset.x(), -j.left);
    EXPECT_EQ(entries[0].position.x(), 0);
    // A vertical origin offset appears only when the glyph's top differs from the ascender.
    EXPECT_EQ(metrics.FOriginOffset.y(), Ascender(60) == j.top ? 0 : j.top - Ascender(60));
}

TEST_F(TextLayoutTest, StylesOnHandMadeLines)
{
    // Line 1: "ab" 20 wide; line 2: "c" 13 wide; alignment width 20.
    auto twoLines = [] {
        std::vector<PreProcessGlyph> glyphs;
        glyphs.push_back(Step(L'a', 0, 10));
        glyphs.push_back(Step(L'b', 10, 10));
        glyphs.push_back(Step(L'c', 0, 13, 30, 1));
        return glyphs;
    };
    struct Case
    {
        ParagraphStyle::Type style;
        std::vector<int> pens;
    };
    Case const cases[] = {
        {ParagraphStyle::Left, {0, 10, 0}},
        {ParagraphStyle::Right, {0, 10, 7}},
        {ParagraphStyle::Center, {0, 10, 3}}, // 7 to spare: 3 left, 4 right
    };
    for (Case const& c : cases)
    {
        auto glyphs = twoLines();
        ParagraphProperties paragraph;
        paragraph.FParagraphStyle = c.style;
        // Styling leaves the vertical step of a line's first glyph as it is.
        EXPECT_TRUE(ReportsOf([&] { TextProcessor::ApplyParagraphStyle(glyphs, paragraph); }).empty());
        EXPECT_EQ(PenX(glyphs), c.pens) << "style " << c.style;
        EXPECT_EQ(glyphs[2].FAdvance.y(), 30);
    }

    // Justify: 7 pixels over 3 spaces go 3, 2, 2; the last line and a line
    // ended by a line break stay flush left.
    auto justified = [](int parNextLineStep) {
        std::vector<PreProcessGlyph> glyphs;
        int const steps[] = {0, 10, 5, 10, 5, 10, 5};
        wchar_t const characters[] = L"a b c d";
        for (int k = 0; k < 7; ++k)
            glyphs.push_back(Step(characters[k], steps[k], characters[k] == L' ' ? 0 : 10));
        glyphs.push_back(Step(L'e', parNextLineStep, 10, 30, 1));
        glyphs.push_back(Step(L' ', 10, 0));
        glyphs.push_back(Step(L'f', 5, 10));
        return glyphs;
    };
    ParagraphProperties paragraph;
    paragraph.FParagraphStyle = ParagraphStyle::Justify;
    // The first line runs from 0 to d's pen 45 plus its 10 ink, which is 55. That leaves 7 spare.
    paragraph.FMaxWidth = 62; // the first line is 55 wide
    auto glyphs = justified(5);
    TextProcessor::ApplyParagraphStyle(glyphs, paragraph);
    // The extra goes after each space: b gains 3, c gains 3 + 2 and d gains 7. The second line is
    // last, so it is not stretched.
    EXPECT_EQ(PenX(glyphs), (std::vector<int>{0, 10, 18, 28, 35, 45, 52, 0, 10, 15}));
    EXPECT_EQ(glyphs[9].FAdvance.y(), 30);

    glyphs = justified(0);
    TextProcessor::ApplyParagraphStyle(glyphs, paragraph);
    EXPECT_EQ(PenX(glyphs), (std::vector<int>{0, 10, 15, 25, 30, 40, 45, 0, 10, 15}));

    // Seven is none of the four styles; the processor reports an error for it.
    paragraph.FParagraphStyle = static_cast<ParagraphStyle::Type>(7);
    EXPECT_EQ(ReportsOf([&] { TextProcessor::ApplyParagraphStyle(glyphs, paragraph); }),
              (std::vector<std::string>{"Error false: Unknown Paragraph Style"}));
}

TEST_F(TextLayoutTest, RightAlignedLinesEndTogether)
{
    ParagraphProperties paragraph;
    paragraph.FParagraphStyle = ParagraphStyle::Right;
    std::vector<Glyph> entries;
    // The line break makes no entry, so "Hello" and "Hi" give seven entries: 'o' is entry 4 and
    // the second 'i' is entry 6.
    Layout(entries, Text(L"Hello\nHi"), paragraph);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(Right(entries[4]), Right(entries[6]));
    std::vector<Glyph> hello;
    // The longer line sets the width, so the right-aligned lines end where "Hello" alone ends.
    EXPECT_EQ(static_cast<std::uint32_t>(Right(entries[4])), Layout(hello, Text(L"Hello")).FSize.x());
}

TEST_F(TextLayoutTest, ALeadingLineBreakMovesTheTextDownInEveryStyle)
{
    Ink const a = InkOf(L'a');
    // The line height must exceed the top of 'a', so that the expected y below stays positive.
    ASSERT_GT(LineHeight(), a.top);
    for (auto style : {ParagraphStyle::Left, ParagraphStyle::Right, ParagraphStyle::Center, ParagraphStyle::Justify})
    {
        ParagraphProperties paragraph;
        paragraph.FParagraphStyle = style;
        std::vector<Glyph> entries;
        TextMetrics const metrics = Layout(entries, Text(L"\na"), paragraph);
        ASSERT_EQ(entries.size(), 1u);
        // After the leading break, the baseline lies one line height below the top, and the bitmap
        // starts a.top above it.
        EXPECT_EQ(entries[0].position.y(), LineHeight() - a.top) << "style " << style;
        EXPECT_EQ(metrics.FSize.y(), static_cast<std::uint32_t>(LineHeight() - a.bottom + 1)) << "style " << style;
    }
}

TEST_F(TextLayoutTest, LineHeightsSpanWholeLines)
{
    // FUseLineHeight switches the height between whole line heights and the ink of the glyphs.
    auto height = [this](std::wstring const& parText, bool parUseLineHeight) {
        AdvancedTextProperties text = Text(parText);
        text.FUseLineHeight = parUseLineHeight;
        std::vector<Glyph> entries;
        return Layout(entries, text).FSize.y();
    };
    EXPECT_EQ(height(L"ace", true), height(L"ACE", true));
    EXPECT_EQ(height(L"ace\nace", true), height(L"ACE\nACE", true));
    // One line measured by line height is LineHeight() plus one row, whatever the letters.
    // Measured by ink, lowercase letters are lower than capitals.
    EXPECT_EQ(height(L"ace", true), static_cast<std::uint32_t>(LineHeight() + 1));
    EXPECT_LT(height(L"ace", false), height(L"ACE", false));
}
} // namespace TextTests
