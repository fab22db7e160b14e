// Text records and glyph loading: defaults and copies of the records, font
// files by style, kerning, line breaks, outlines, style runs and the reports
// for missing glyphs, missing runs and faceless fonts.
#include "TextFixture.h"

namespace TextTests
{
using TextLoadingTest = TextTest;

// A default TextProperties must yield exactly one font, one colour and one border run, each empty
// and each starting at index 0.
TEST_F(TextLoadingTest, RecordDefaultsAndCopies)
{
    AdvancedTextProperties const advanced{TextProperties()};
    EXPECT_TRUE(advanced.FText.empty());
    EXPECT_TRUE(advanced.FKerning);
    EXPECT_FALSE(advanced.FUseLineHeight);
    ASSERT_EQ(advanced.FFonts.size(), 1u);
    ASSERT_EQ(advanced.FColors.size(), 1u);
    ASSERT_EQ(advanced.FBorders.size(), 1u);
    EXPECT_EQ(advanced.FFonts[0].first.font.Get(), nullptr);
    EXPECT_EQ(advanced.FFonts[0].first.size, 0u);
    EXPECT_EQ(advanced.FFonts[0].first.sizeType, FontSize::Scaled);
    EXPECT_EQ(advanced.FColors[0].first.a, 0);
    EXPECT_EQ(advanced.FBorders[0].first.size, 0);
    // The three start indices are unsigned and are compared against 0u, so a sum of 0 means every
    // run starts at index 0.
    EXPECT_EQ(advanced.FFonts[0].second + advanced.FColors[0].second + advanced.FBorders[0].second, 0u);

    AdvancedTextProperties const source = Text(L"abc");
    AdvancedTextProperties copy = source;
    // Resizing the copy's first font run must leave the source at Size. Both copies must still
    // point at the same Font object.
    copy.FFonts[0].first.size = 42;
    EXPECT_EQ(source.FFonts[0].first.size, Size);
    EXPECT_EQ(copy.FFonts[0].first.font.Get(), source.FFonts[0].first.font.Get());
    EXPECT_EQ(copy.FText, L"abc");

    ParagraphProperties const paragraph;
    EXPECT_EQ(paragraph.FWidthOverflow, SizeOverflow::NewLine);
    EXPECT_EQ(paragraph.FHeightOverflow, SizeOverflow::None);
    EXPECT_EQ(paragraph.FParagraphStyle, ParagraphStyle::Left);
    EXPECT_EQ(paragraph.FCutStyle, CutStyle::Space);
    EXPECT_EQ(paragraph.FMaxWidth + paragraph.FMaxHeight + paragraph.FLineSpacing, 0u);
    for (unsigned int k = 0; k < 4; ++k)
        EXPECT_EQ(paragraph.FPixelMargin[k], 0u);
}

TEST_F(TextLoadingTest, FontFilesByStyle)
{
    struct Case
    {
        char const* name;
        int style;
        char const* family;
        char const* styleName;
    };
    // The style is read as bits. 3 asks for bold and italic together, and 4 lies outside them, so
    // it gives the regular face. A null family only requires that some face loaded.
    Case const cases[] = {
        {"Arial", 0, "Liberation Sans", "Regular"},
        {"Arial", 3, "Liberation Sans", "Bold Italic"},
        {"Arial", 4, "Liberation Sans", "Regular"}, // other bits add nothing
        {"Minecrafter_3", 0, nullptr, nullptr},     // the title's font, made at set-up
    };
    for (Case const& c : cases)
    {
        Font* font = nullptr;
        // Fetching any of these fonts must raise no report.
        EXPECT_TRUE(ReportsOf([&] { font = FontManager::GetInstance()->GetFont(c.name, c.style); }).empty())
            << c.name << " " << c.style;
        ASSERT_NE(font->GetFace(), nullptr) << c.name << " " << c.style;
        if (c.family != nullptr)
        {
            EXPECT_STREQ(font->GetFace()->family_name, c.family);
            EXPECT_STREQ(font->GetFace()->style_name, c.styleName) << "style " << c.style;
        }
    }
    // Style 4 returns the very Font pointer the fixture holds as FArial, so the extra bit does not
    // make a second entry.
    EXPECT_EQ(FontManager::GetInstance()->GetFont("Arial", 4), FArial);
}

TEST_F(TextLoadingTest, KerningAppliesWhenAskedFor)
{
    ASSERT_TRUE(FT_HAS_KERNING(Face()));
    int const kerning = Kerning(L'A', L'V');
    ASSERT_LT(kerning, 0) << "Liberation Sans kerns A and V";
    for (bool on : {true, false})
    {
        AdvancedTextProperties text = Text(L"AV");
        text.FKerning = on;
        std::uint32_t strokeNb = 0;
        auto const glyphs = Load(text, strokeNb);
        ASSERT_EQ(glyphs.size(), 2u);
        // FAdvance is the pen move from the previous glyph, so the first glyph's is 0. The second
        // carries A's width plus the negative A–V pair value, but only when kerning is on.
        EXPECT_EQ(glyphs[0].FAdvance.x(), 0);
        EXPECT_EQ(glyphs[1].FAdvance.x(), Advance(L'A') + (on ? kerning : 0)) << "kerning " << on;
        EXPECT_EQ(glyphs[1].FAdvance.y(), 0);
        // FHoriAdvance is in FreeType's 26.6 fixed point, so shifting it right by 6 gives whole
        // pixels to compare with Advance.
        EXPECT_EQ(glyphs[0].FHoriAdvance >> 6, Advance(L'A'));
    }
}

TEST_F(TextLoadingTest, LineBreaksBelongToTheGlyphAfterThem)
{
    struct Case
    {
        std::wstring text;
        std::wstring lines;
    };
    // The expected strings write each break as '|' before the glyph it belongs to. For example,
    // "a\n\nb" puts two breaks on b.
    Case const cases[] = {
        {L"a\n\nb", L"a||b"}, {L"ab\n", L"ab"},   // a final line break produces nothing
        {L"\nab", L"|ab"},                        // a leading one is the first glyph's
        {L"a\n\n\n", L"a"},   {L"ab\0cd", L"ab"}, // the text ends at a NUL
    };
    for (Case const& c : cases)
    {
        // Text(L"") supplies the font, colour and border runs. The case's text then replaces the
        // empty string.
        AdvancedTextProperties text = Text(L"");
        text.FText = c.text;
        std::uint32_t strokeNb = 0;
        auto const glyphs = Load(text, strokeNb);
        EXPECT_EQ(LinesOf(glyphs), c.lines) << Narrow(c.text);
        for (PreProcessGlyph const& glyph : glyphs)
        {
            if (glyph.FLineBreakNb > 0)
            {
                // A glyph opening a line gets no advance from the glyph before it, whatever that
                // glyph's width.
                EXPECT_EQ(glyph.FAdvance.x(), 0) << "a new line starts at its pen origin";
            }
        }
    }
    // "AV" across a break: no kerning, no advance.
    std::uint32_t strokeNb = 0;
    auto const glyphs = Load(Text(L"A\nV"), strokeNb);
    ASSERT_EQ(glyphs.size(), 2u);
    // V follows a break, so it gets neither A's width nor the A–V kerning.
    EXPECT_EQ(glyphs[1].FAdvance.x(), 0);
}

TEST_F(TextLoadingTest, BordersGiveOneOutlinePerGlyph)
{
    std::uint32_t strokeNb = 0;
    auto glyphs = Load(Text(L"ab c", Size, 4), strokeNb, Stroker());
    ASSERT_EQ(glyphs.size(), 4u);
    // Every glyph gets an outline, the space included, so the count equals the 4 glyphs.
    EXPECT_EQ(strokeNb, 4u);
    for (PreProcessGlyph const& glyph : glyphs)
    {
        ASSERT_NE(glyph.FStrokeGlyph, nullptr);
        EXPECT_EQ(glyph.FStrokeColor.a, 0xFF);
        // The space has no ink, so its boxes are not compared.
        if (glyph.FCharacter == L' ')
            continue;
        // A radius of 4 pixels widens the ink by 4 on every side (give or
        // take the pixel the bitmap rounds to).
        EXPECT_NEAR((glyph.FBBox.xMin - glyph.FStrokeBBox.xMin) >> 6, 4, 1);
        EXPECT_NEAR((glyph.FStrokeBBox.xMax - glyph.FBBox.xMax) >> 6, 4, 1);
        EXPECT_NEAR((glyph.FStrokeBBox.yMax - glyph.FBBox.yMax) >> 6, 4, 1);
    }
    std::vector<Glyph> entries;
    Layout(entries, Text(L"ab c", Size, 4));
    // Layout emits one outline entry and one character entry per glyph, so 4 glyphs give 8
    // entries.
    ASSERT_EQ(entries.size(), 8u);
    std::wstring order;
    for (Glyph const& entry : entries)
        order += std::wstring(entry.maxBlend ? L"o" : L"c") + entry.character;
    EXPECT_EQ(order, L"oaobo oc"
                     L"cacbc cc")
        << "the outlines first, then the characters";

    // strokeNb is reset so that the check sees only this load's count. Text without a border size
    // must give no outlines, even with a stroker passed in.
    strokeNb = 0;
    glyphs = Load(Text(L"ab c"), strokeNb, Stroker());
    EXPECT_EQ(strokeNb, 0u);
    for (PreProcessGlyph const& glyph : glyphs)
        EXPECT_EQ(glyph.FStrokeGlyph, nullptr);
}

TEST_F(TextLoadingTest, RunsApplyFromTheirStartIndex)
{
    Font* const bold = FontManager::GetInstance()->GetFont("Arial", FontManager::Bold);
    AdvancedTextProperties text = Text(L"abcdef");
    text.FFonts.push_back({FontProperties(bold, Size, FontSize::Pixels), 3u});
    text.FColors.push_back({ColorRGBAu(0xFF0000FFu), 3u});
    std::uint32_t strokeNb = 0;
    std::vector<PreProcessGlyph> glyphs;
    EXPECT_TRUE(ReportsOf([&] { glyphs = Load(text, strokeNb); }).empty());
    ASSERT_EQ(glyphs.size(), 6u);
    // Indices 0 to 2 keep the first font and colour runs. From index 3 the pushed runs apply:
    // bold, and a colour whose green channel is 0.
    for (std::size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(glyphs[k].FFont.font.Get(), k < 3 ? FArial : bold) << k;
        EXPECT_EQ(glyphs[k].FColor.g, k < 3 ? 0xFF : 0x00) << k;
    }

    // Runs that start beyond the text are never reached.
    text.FText = L"ab";
    glyphs.clear();
    // Each list whose next run was never reached gives one warning, the font list's before the
    // colour list's.
    EXPECT_EQ(ReportsOf([&] { glyphs = Load(text, strokeNb); }),
              (std::vector<std::string>{"Warning itFont + 1 == parProperties.FFonts.end()",
                                        "Warning itColor + 1 == parProperties.FColors.end()"}));
}

TEST_F(TextLoadingTest, MissingGlyphsAndMissingRunsAreReported)
{
    std::uint32_t strokeNb = 0;
    std::vector<PreProcessGlyph> glyphs;
    auto reports = ReportsOf([&] { glyphs = Load(Text(L"a\u4E00"), strokeNb); });
    // The report gives the code point in decimal: U+4E00 is 19968.
    EXPECT_EQ(reports, (std::vector<std::string>{"Warning glyphIndex != 0: Caractere inconnu: 19968"}));
    ASSERT_EQ(glyphs.size(), 2u);
    // The glyph is kept with index 0 rather than dropped, so the text still yields two glyphs.
    EXPECT_EQ(glyphs[1].FGlyphIndex, 0u);
    EXPECT_NE(glyphs[1].FGlyph, nullptr) << "the face's missing-glyph glyph is drawn";
    // The missing glyph's advance is exactly a's width, with no pair adjustment added.
    EXPECT_EQ(glyphs[1].FAdvance.x(), Advance(L'a')) << "no kerning next to a missing glyph";

    // No font or no colour: reported, then an empty layout of the margins.
    for (int missing = 0; missing < 2; ++missing)
    {
        AdvancedTextProperties text = Text(L"abc");
        (missing == 0 ? text.FFonts.clear() : text.FColors.clear());
        ParagraphProperties paragraph;
        paragraph.FPixelMargin = Margin(1u, 2u, 3u, 4u);
        std::vector<Glyph> entries;
        TextMetrics metrics;
        reports = ReportsOf([&] { metrics = Layout(entries, text, paragraph); });
        EXPECT_EQ(reports, (std::vector<std::string>{missing == 0 ? "Error !parTextProperties.FFonts.empty()"
                                                                  : "Error !parTextProperties.FColors.empty()"}));
        EXPECT_TRUE(entries.empty());
        // Without glyphs, the size comes only from the margins 1, 2, 3 and 4, giving 4 wide and 7
        // high.
        EXPECT_EQ(metrics.FSize.x(), 4u);
        EXPECT_EQ(metrics.FSize.y(), 7u);
    }

    // A font without a face: its characters are skipped.
    Font* nowhere = nullptr;
    // Fetching an unknown font writes to standard output. That output is captured and dropped, and
    // so are its reports.
    testing::internal::CaptureStdout();
    ReportsOf([&] { nowhere = FontManager::GetInstance()->GetFont("Nowhere", 0); });
    testing::internal::GetCapturedStdout();
    AdvancedTextProperties text = Text(L"abcd");
    // The faceless font takes over from index 2, so c and d are skipped, while a and b still load
    // from Arial.
    text.FFonts.push_back({FontProperties(nowhere, Size, FontSize::Pixels), 2u});
    glyphs.clear();
    reports = ReportsOf([&] { glyphs = Load(text, strokeNb); });
    EXPECT_EQ(LinesOf(glyphs), L"ab");
    // Skipping the faceless run's characters raises no report.
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
}
} // namespace TextTests
