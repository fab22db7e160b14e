// Line breaking and overflow: where lines wrap, cut and end with an ellipsis,
// their baseline advances, the outline count, and the walks that must end on
// boxes too small for the text.
#include "TextFixture.h"

#include FT_OUTLINE_H

#include <optional>

namespace TextTests
{
// Each test here runs the loading stage and then ProcessOverflow on its own, and reads the working
// list back as text through LinesOf and Narrow.
class TextLineBreakingTest : public TextTest
{
protected:
    // The defaults wrap onto a new line and break at spaces.
    static ParagraphProperties Box(std::uint32_t parMaxWidth, SizeOverflow::Type parOverflow = SizeOverflow::NewLine,
                                   CutStyle::Type parCut = CutStyle::Space)
    {
        ParagraphProperties paragraph;
        paragraph.FMaxWidth = parMaxWidth;
        paragraph.FWidthOverflow = parOverflow;
        paragraph.FCutStyle = parCut;
        return paragraph;
    }

    // Loading and line breaking; the reports of the line breaking alone.
    std::vector<PreProcessGlyph> Overflow(AdvancedTextProperties const& parText, ParagraphProperties const& parBox,
                                          std::uint32_t& paroutStrokeNb, std::vector<std::string>* paroutReports,
                                          FT_Stroker parStroker = nullptr)
    {
        // Only the overflow stage runs inside ReportsOf, so reports raised while loading are left
        // out of the comparison.
        std::vector<PreProcessGlyph> glyphs = Load(parText, paroutStrokeNb, parStroker);
        auto const reports = ReportsOf(
            [&] { TextProcessor::ProcessOverflow(glyphs, parText, 1.0f, parBox, parStroker, paroutStrokeNb); });
        if (paroutReports != nullptr)
            *paroutReports = reports;
        return glyphs;
    }

    // FreeType's outline box of the ellipsis, right edge in whole pixels.
    int EllipsisRight() const
    {
        // The right edge comes from the outline's control box, not from a rendered bitmap; the
        // shift floors it to whole pixels.
        SetSize(Size);
        FT_Load_Char(Face(), TextProcessor::EllipsisCharacter, FT_LOAD_DEFAULT);
        FT_BBox box;
        FT_Outline_Get_CBox(&Face()->glyph->outline, &box);
        return static_cast<int>(box.xMax >> 6);
    }

    // The longest start of parWord (cut inside the word) after which the
    // ellipsis still ends within parWidth.
    std::wstring FitWithEllipsis(std::wstring const& parWord, int parWidth) const
    {
        // The loop tries ever shorter starts of the word. A start fits when the ellipsis, placed
        // at the pen after its last character with kerning, ends within parWidth. When no start
        // longer than one character fits, the first character is returned alone.
        for (std::size_t length = parWord.size(); length > 1; --length)
        {
            std::wstring const start = parWord.substr(0, length);
            int const right = LinePosition(start) + Advance(start.back()) +
                              Kerning(start.back(), TextProcessor::EllipsisCharacter) + EllipsisRight();
            if (right <= parWidth)
                return start;
        }
        return parWord.substr(0, 1);
    }
};

TEST_F(TextLineBreakingTest, WidthRules)
{
    // The expected reports for a word that runs past the limit number 15. "Not Implemented" comes
    // first, then six pairs of the previous-glyph check with "Not Implemented", then a closing
    // pair ending on the line-width check.
    std::string const notImplemented = "Error false: Not Implemented.";
    std::string const previousOver = "Error currentLineWidth - glyph.FAdvance.x() + (paroutGlyphList[i - 1].FBBox.xMax "
                                     ">> 6) <= maxLineWidth";
    std::vector<std::string> longWordReports{notImplemented};
    for (int k = 0; k < 6; ++k)
        longWordReports.insert(longWordReports.end(), {previousOver, notImplemented});
    longWordReports.insert(longWordReports.end(), {previousOver, "Error currentLineWidth <= maxLineWidth"});

    int const spaceAdvance = Advance(L' ');
    std::wstring const ellipsis(1, TextProcessor::EllipsisCharacter);
    // A word whose ink ends before its advance, so that the space after it
    // can overflow alone.
    std::wstring word;
    for (std::wstring candidate : {L"an", L"in", L"un", L"on", L"am"})
    {
        if (RightEdge(candidate) <= LinePosition(candidate + L" ") - 1)
        {
            word = candidate;
            break;
        }
    }
    ASSERT_FALSE(word.empty());

    struct Case
    {
        char const* name;
        std::wstring text;
        ParagraphProperties box;
        std::wstring lines;
        // With nullopt, only the first report is checked, and it must be "Not Implemented".
        std::optional<std::vector<std::string>> reports; // none: not compared
    };
    // Every limit is measured with FreeType on the face at Size. For example, RightEdge(L"ab cd")
    // - 1 is one pixel short of the whole text, so "cd" moves to the next line and the space
    // between the words is dropped.
    std::vector<Case> const cases = {
        {"exact fit", L"ab cd", Box(RightEdge(L"ab cd")), L"ab cd", {{}}},
        {"one pixel more wraps", L"ab cd", Box(RightEdge(L"ab cd") - 1), L"ab|cd", {{}}},
        {"wrap at the last space", L"one two three", Box(RightEdge(L"one two")), L"one two|three", {{}}},
        {"consecutive spaces: the last goes", L"ab  cd", Box(RightEdge(L"ab  c") - 1), L"ab |cd", {{}}},
        {"an overflowing space goes", word + L" i", Box(LinePosition(word + L" ") - 1), word + L"|i", {{}}},
        {"a trailing overflowing space goes", word + L" ", Box(LinePosition(word + L" ") - 1), word, {{}}},
        {"a long word runs over", L"Unbreakable ab", Box(RightEdge(L"Unbr")), L"Unbreakable|ab", longWordReports},
        {"spaces only", L"      ", Box(2 * spaceAdvance), L"   |  ", {{}}},
        {"a leading space is no break", L" Unbreakable", Box(RightEdge(L" Unb")), L" Unbreakable", std::nullopt},
        {"blank lines stay", L"ab\n\ncd", Box(RightEdge(L"ab") + 1), L"ab||cd", {{}}},
        {"ellipsis inside a word",
         L"abcdefgh\nxy",
         Box(RightEdge(L"abcd"), SizeOverflow::Ellipsis, CutStyle::Word),
         FitWithEllipsis(L"abcdefgh", RightEdge(L"abcd")) + ellipsis + L"|xy",
         {{}}},
        {"ellipsis after a whole word",
         L"ab cd efgh",
         Box(RightEdge(L"ab cd ef"), SizeOverflow::Ellipsis),
         L"ab cd" + ellipsis,
         {{}}},
        {"ellipsis: a trailing space goes",
         word + L" ",
         Box(LinePosition(word + L" ") - 1, SizeOverflow::Ellipsis),
         word,
         {{}}},
        {"cut", L"abcdefgh\nxy", Box(RightEdge(L"abcd"), SizeOverflow::Cut), L"abc|xy", {{}}},
        {"no limit", L"abcdefgh", Box(RightEdge(L"ab"), SizeOverflow::None), L"abcdefgh", {{}}},
    };
    // Each case runs without and with a one-pixel border. The lines must match both times, and the
    // border case checks that the stroke count tracks each glyph removed or ellipsis added.
    for (Case const& c : cases)
    {
        // Once plain, once with a border: outlines change no width, and the
        // outline count follows every removal and insertion.
        for (std::int64_t border : {0, 1})
        {
            std::uint32_t strokeNb = 0;
            std::vector<std::string> reports;
            auto const glyphs =
                Overflow(Text(c.text, Size, border), c.box, strokeNb, &reports, border != 0 ? Stroker() : nullptr);
            // Narrow turns the ellipsis into "...", so that a failure prints readably.
            EXPECT_EQ(Narrow(LinesOf(glyphs)), Narrow(c.lines)) << c.name << ", border " << border;
            if (c.reports)
            {
                EXPECT_EQ(reports, *c.reports) << c.name << ", border " << border;
            }
            else
            {
                ASSERT_FALSE(reports.empty()) << c.name;
                EXPECT_EQ(reports[0], notImplemented) << c.name;
            }
            // strokeNb must equal the glyphs that really carry an outline. With a border that is
            // every glyph, and without one it is none.
            std::size_t outlined = 0;
            for (PreProcessGlyph const& glyph : glyphs)
                outlined += glyph.FStrokeGlyph != nullptr ? 1 : 0;
            EXPECT_EQ(strokeNb, outlined) << c.name;
            EXPECT_EQ(outlined, border != 0 ? glyphs.size() : 0u) << c.name;
        }
    }
}

TEST_F(TextLineBreakingTest, AWrappedLineKeepsTheSpaceAdvance)
{
    std::uint32_t strokeNb = 0;
    // Here the space is dropped at the wrap, but 'c', now glyph 2, keeps the space's advance plus
    // the space-to-'c' kerning as its step, and takes one line height as its vertical step.
    auto const glyphs = Overflow(Text(L"ab cd"), Box(RightEdge(L"ab cd") - 1), strokeNb, nullptr);
    ASSERT_EQ(Narrow(LinesOf(glyphs)), "ab|cd");
    EXPECT_EQ(glyphs[2].FAdvance.x(), Advance(L' ') + Kerning(L' ', L'c'));
    EXPECT_EQ(glyphs[2].FAdvance.y(), LineHeight());
    EXPECT_EQ(glyphs[3].FAdvance.y(), 0);
}

TEST_F(TextLineBreakingTest, LineAdvances)
{
    ParagraphProperties spaced;
    spaced.FLineSpacing = 3;
    std::uint32_t strokeNb = 0;
    // Each of the two breaks adds the line height plus the spacing of 3. 'b' therefore steps down
    // 2 × (LineHeight() + 3), while 'a' stays at 0.
    auto glyphs = Overflow(Text(L"a\n\nb"), spaced, strokeNb, nullptr);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].FAdvance.y(), 0);
    EXPECT_EQ(glyphs[1].FAdvance.y(), 2 * (LineHeight() + 3)) << "two breaks, two line advances";

    glyphs = Overflow(Text(L"\na"), ParagraphProperties(), strokeNb, nullptr);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].FAdvance.y(), LineHeight()) << "a leading break moves the first line down";

    // The advance into a line is set by the largest font from its start to
    // the next line's first glyph.
    AdvancedTextProperties mixed = Text(L"ab\ncD\nef");
    // The entries switch to 40 pixels at text position 4 and back to Size at 6. Glyph 2, 'c',
    // opens the line holding the larger part, and glyph 4, 'e', opens a line entirely at Size.
    mixed.FFonts.push_back({ArialFont(40), 4u});
    mixed.FFonts.push_back({ArialFont(Size), 6u});
    glyphs = Overflow(mixed, ParagraphProperties(), strokeNb, nullptr);
    ASSERT_EQ(Narrow(LinesOf(glyphs)), "ab|cD|ef");
    EXPECT_EQ(glyphs[2].FAdvance.y(), LineHeight(40));
    EXPECT_EQ(glyphs[4].FAdvance.y(), LineHeight(Size));
}

TEST_F(TextLineBreakingTest, HeightRules)
{
    ParagraphProperties box;
    // The limit is one line height. The second line's step reaches the limit and the third line's
    // goes past it, so the expected text keeps two lines and ends the second with an ellipsis.
    box.FMaxHeight = static_cast<std::uint32_t>(LineHeight());
    box.FHeightOverflow = SizeOverflow::Ellipsis;
    std::uint32_t strokeNb = 0;
    std::vector<std::string> reports;
    auto glyphs = Overflow(Text(L"ab\ncd\nef"), box, strokeNb, &reports);
    EXPECT_EQ(Narrow(LinesOf(glyphs)), "ab|cd...") << "whole lines above the limit, the last one ended";
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);

    box.FHeightOverflow = SizeOverflow::Cut;
    glyphs = Overflow(Text(L"ab\ncd\nef"), box, strokeNb, &reports);
    EXPECT_EQ(Narrow(LinesOf(glyphs)), "ab|cd");

    // Too low on the first line: nothing above to keep; the line stands.
    box.FMaxHeight = 5;
    glyphs = Overflow(Text(L"ab\ncd"), box, strokeNb, &reports);
    EXPECT_EQ(Narrow(LinesOf(glyphs)), "ab");
    EXPECT_EQ(reports, (std::vector<std::string>{"Error false: Not Implemented."}));
}

TEST_F(TextLineBreakingTest, EveryWalkEndsOnATooSmallBox)
{
    // The side margins add up to 16, which is more than the width of 10. That breaks the
    // precondition checked in the final assertion, yet the text still wraps at its space.
    ParagraphProperties tooNarrowMargins = Box(10);
    tooNarrowMargins.FPixelMargin = Margin(8u, 0u, 8u, 0u);
    ParagraphProperties fullHeight;
    // A height of 2 with a leading break already puts the first line past the limit, so nothing is
    // kept.
    fullHeight.FMaxHeight = 2;
    fullHeight.FHeightOverflow = SizeOverflow::Ellipsis;
    struct Case
    {
        char const* name;
        std::wstring text;
        ParagraphProperties box;
        std::string lines;
    };
    Case const cases[] = {
        {"cut, first glyph too wide", L"WW", Box(3, SizeOverflow::Cut), "W"},
        {"cut, first glyph of a later line", L"WW\nWW", Box(3, SizeOverflow::Cut), "W|W"},
        {"cut at the second glyph", L"iW", Box(RightEdge(L"i"), SizeOverflow::Cut), "i"},
        {"ellipsis that never fits", L"WWW", Box(3, SizeOverflow::Ellipsis, CutStyle::Word), "W..."},
        {"ellipsis, no space on the line", L"ab Wxyz", Box(RightEdge(L"ab W"), SizeOverflow::Ellipsis), "ab..."},
        {"ellipsis, one word", L"Wxyzw", Box(RightEdge(L"Wxy"), SizeOverflow::Ellipsis),
         Narrow(FitWithEllipsis(L"Wxyzw", RightEdge(L"Wxy"))) + "..."},
        {"wrap inside words, two glyphs too wide", L"abc", Box(3, SizeOverflow::NewLine, CutStyle::Word), "a|bc"},
        {"margins wider than the box", L"ab cd", tooNarrowMargins, "ab|cd"},
        {"height cut from the first line start: nothing fits", L"\nab\ncd", fullHeight, ""},
    };
    for (Case const& c : cases)
    {
        std::uint32_t strokeNb = 0;
        std::vector<std::string> reports;
        // Every case runs with a border, so each walk is also checked for keeping the stroke count
        // equal to the glyphs left.
        auto const glyphs = Overflow(Text(c.text, Size, 1), c.box, strokeNb, &reports, Stroker());
        EXPECT_EQ(Narrow(LinesOf(glyphs)), c.lines) << c.name;
        EXPECT_EQ(strokeNb, glyphs.size()) << c.name;
    }
    std::vector<std::string> reports;
    std::uint32_t strokeNb = 0;
    Overflow(Text(L"ab cd"), tooNarrowMargins, strokeNb, &reports);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0], "Error parProperties.FMaxWidth == 0 || parProperties.FMaxWidth > "
                          "parProperties.FPixelMargin[0] + parProperties.FPixelMargin[2]");
}

TEST_F(TextLineBreakingTest, HintsWrapIntoAJustifiedColumn)
{
    // The available width is 200 less the 5-pixel margins on each side. Size 16 makes the sentence
    // wrap into at least three lines.
    ParagraphProperties hint;
    hint.FMaxWidth = 200;
    hint.FPixelMargin = Margin(5u, 5u, 5u, 5u);
    hint.FParagraphStyle = ParagraphStyle::Justify;
    std::vector<Glyph> entries;
    TextMetrics metrics;
    auto const reports = ReportsOf([&] {
        metrics = Layout(entries,
                         Text(L"Generates a new piece from the seed typed in the entry, with the "
                              L"pattern repeat algorithm and its own structure of sections.",
                              16),
                         hint);
    });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    EXPECT_LE(metrics.FSize.x(), 200u);

    // Right ink edge of each line, by baseline.
    std::vector<std::pair<int, int>> lines; // (top of the line box, right edge)
    // Entries are grouped by the top of their line box, which the entries of one line share. Each
    // group keeps the largest right ink edge.
    for (Glyph const& entry : entries)
    {
        int const top = static_cast<int>(entry.box.GetPosition().y());
        int const right = entry.position.x() + entry.sizeX[1] - entry.sizeX[0];
        if (lines.empty() || lines.back().first != top)
            lines.push_back({top, right});
        else
            lines.back().second = std::max(lines.back().second, right);
    }
    ASSERT_GE(lines.size(), 3u);
    // Every wrapped line ends at the first line's edge, which is the Justify rule on real text.
    // The last line is shorter because it is not stretched.
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
        EXPECT_EQ(lines[k].second, lines[0].second) << "wrapped line " << k << " ends at the column's edge";
    EXPECT_LT(lines.back().second, lines[0].second) << "the last line stays flush left";
    // The column's edge stays inside the width less the right margin of 5.
    EXPECT_LE(lines[0].second, static_cast<int>(metrics.FSize.x()) - 5);
}
} // namespace TextTests
