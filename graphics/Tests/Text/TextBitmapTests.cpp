// Text bitmaps against FreeType's own rendering, compositing of outlines and
// characters, pixels outside the bitmap, and the caret box and hit test.
#include "TextFixture.h"

#include "utility/Sources/NewOverload.h"

#include <memory>

namespace TextTests
{
using TextBitmapTest = TextTest;

namespace
{
    // The bitmap from PreRender is freed with TrackedDeleteArray, the same call the fuzz harness
    // uses for it.
    struct PixelsDeleter
    {
        void operator()(unsigned char* parPixels) const { TrackedDeleteArray(parPixels); }
    };
    using Pixels = std::unique_ptr<unsigned char[], PixelsDeleter>;

    Pixels Render(std::vector<Glyph> const& parGlyphs, TextMetrics const& parMetrics)
    {
        return Pixels(TextProcessor::PreRender(parGlyphs, parMetrics));
    }

    // The pixel at text position (x, y), rows stored bottom-up.
    ColorRGBAu At(Pixels const& parPixels, TextMetrics const& parMetrics, int parX, int parY)
    {
        // Rows are stored bottom-up with 4 bytes per pixel, so text row y is memory row FSize.y -
        // 1 - y; for a 10 by 3 bitmap, pixel (2, 0) starts at byte ((3 - 1 - 0) * 10 + 2) * 4 =
        // 88.
        std::size_t const offset =
            ((parMetrics.FSize.y() - 1 - static_cast<std::size_t>(parY)) * parMetrics.FSize.x() + parX) * 4;
        return ColorRGBAu(MyVector<unsigned char, 4>(parPixels.get() + offset));
    }

    // Pixels are compared as strings so a failure prints all four channels.
    std::string Channels(ColorRGBAu const& parColor)
    {
        return std::to_string(parColor.r) + "," + std::to_string(parColor.g) + "," + std::to_string(parColor.b) + "," +
               std::to_string(parColor.a);
    }
} // namespace

// Lays out "HIH" at 30 pixels, places each glyph again with FreeType alone, and checks every glyph
// position and every pixel of the rendered bitmap against that placement.
TEST_F(TextBitmapTest, AWordMatchesFreeTypesOwnRendering)
{
    std::uint32_t const size = 30;
    std::wstring const word = L"HIH";
    std::vector<Glyph> entries;
    TextMetrics const metrics = Layout(entries, Text(word, size));
    ASSERT_EQ(entries.size(), word.size());

    // FreeType alone: pen positions with kerning, bitmaps at their bearings.
    struct Placed
    {
        int x;
        int y;
        int width;
        int rows;
        std::vector<unsigned char> coverage;
    };
    std::vector<Placed> placed;
    // The pen moves by the previous glyph's advance plus the kerning of the pair; minX and minY
    // start at 0, so the pen origin stays inside the box even when no ink lies left of or above
    // it.
    int pen = 0;
    int minX = 0;
    int minY = 0;
    for (std::size_t k = 0; k < word.size(); ++k)
    {
        if (k > 0)
            pen += Advance(word[k - 1], size) + Kerning(word[k - 1], word[k], size);
        SetSize(size);
        FT_Load_Char(Face(), word[k], FT_LOAD_RENDER);
        FT_GlyphSlot const slot = Face()->glyph;
        // Bitmap tops above the baseline become negative y, so the smallest y across the glyphs
        // marks the top of the text.
        Placed glyph{pen + slot->bitmap_left,
                     -slot->bitmap_top,
                     static_cast<int>(slot->bitmap.width),
                     static_cast<int>(slot->bitmap.rows),
                     {}};
        // Each row is copied by pitch, so any padding past the width is dropped and coverage stays
        // width by rows.
        for (int j = 0; j < glyph.rows; ++j)
            for (int i = 0; i < glyph.width; ++i)
                glyph.coverage.push_back(slot->bitmap.buffer[j * slot->bitmap.pitch + i]);
        minX = std::min(minX, glyph.x);
        minY = std::min(minY, glyph.y);
        placed.push_back(glyph);
    }
    // With no overlap, each expected pixel comes from one glyph alone and no blending has to be
    // modelled.
    for (std::size_t k = 1; k < placed.size(); ++k)
        ASSERT_LE(placed[k - 1].x + placed[k - 1].width, placed[k].x) << "the glyphs of this word do not overlap";

    std::vector<ColorRGBAu> expected(metrics.FSize.x() * metrics.FSize.y());
    for (std::size_t k = 0; k < placed.size(); ++k)
    {
        Placed const& glyph = placed[k];
        // The layout shifts everything by the smallest x and y, so the leftmost and topmost ink
        // land at column and row 0.
        EXPECT_EQ(entries[k].position.x(), glyph.x - minX) << k;
        EXPECT_EQ(entries[k].position.y(), glyph.y - minY) << k;
        for (int j = 0; j < glyph.rows; ++j)
        {
            for (int i = 0; i < glyph.width; ++i)
            {
                // White over nothing: the colour itself with the coverage as alpha.
                ColorRGBAu& pixel = expected[(glyph.y - minY + j) * metrics.FSize.x() + glyph.x - minX + i];
                pixel = ColorRGBAu(0xFFFFFF00u);
                pixel.a = glyph.coverage[j * glyph.width + i];
            }
        }
    }

    Pixels const pixels = Render(entries, metrics);
    int mismatches = 0;
    for (int y = 0; y < static_cast<int>(metrics.FSize.y()); ++y)
    {
        for (int x = 0; x < static_cast<int>(metrics.FSize.x()); ++x)
        {
            std::string const actual = Channels(At(pixels, metrics, x, y));
            std::string const wanted = Channels(expected[y * metrics.FSize.x() + x]);
            // Every mismatch is counted, but only the first five are printed.
            if (actual != wanted && ++mismatches <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << actual << ", FreeType " << wanted;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The top row of the text is the last row in memory; the extra row at
    // the bottom comes first and stays empty.
    std::size_t const rowBytes = metrics.FSize.x() * 4;
    // The whole first row in memory must be zero bytes.
    EXPECT_EQ(std::count(pixels.get(), pixels.get() + rowBytes, 0), static_cast<long>(rowBytes));
    bool topInk = false;
    for (std::size_t x = 0; x < metrics.FSize.x(); ++x)
        topInk = topInk || pixels[(metrics.FSize.y() - 1) * rowBytes + x * 4 + 3] != 0;
    EXPECT_TRUE(topInk);
}

// Outline entries keep the larger alpha at each pixel whatever their order, while character
// entries blend over what is already there.
TEST_F(TextBitmapTest, OutlinesKeepTheMostOpaqueAndCharactersBlendOver)
{
    // Hand-made entries: the bitmap of "I", its coverage overwritten.
    auto filled = [this](unsigned char parCoverage, ColorRGBAu parColor, bool parOutline) {
        // Builds an entry from the bitmap of "I" with every pixel of each row set to the given
        // coverage, so all entries cover the same pixels with a uniform value.
        SetSize(Size);
        FT_Load_Char(Face(), L'I', FT_LOAD_DEFAULT);
        FT_Glyph glyph = nullptr;
        FT_Get_Glyph(Face()->glyph, &glyph);
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
        Glyph entry;
        entry.FGlyph.Reset(glyph);
        FT_Bitmap& bitmap = entry.FGlyph.GetBitmap()->bitmap;
        for (unsigned int j = 0; j < bitmap.rows; ++j)
            std::fill_n(bitmap.buffer + j * bitmap.pitch, bitmap.width, parCoverage);
        entry.color = parColor;
        entry.maxBlend = parOutline;
        entry.sizeY = MyVector<std::int32_t, 2>(0, static_cast<std::int32_t>(bitmap.rows));
        return entry;
    };
    ColorRGBAu const red(0xFF0000FFu);
    ColorRGBAu const white(0xFFFFFFFFu);
    struct Case
    {
        char const* name;
        std::vector<std::tuple<unsigned char, ColorRGBAu, bool>> entries;
        std::string pixel;
    };
    Case const cases[] = {
        {"outlines 100 then 200", {{100, red, true}, {200, red, true}}, "255,0,0,200"},
        {"outlines 200 then 100", {{200, red, true}, {100, red, true}}, "255,0,0,200"},
        {"a character over nothing", {{128, white, false}}, "255,255,255,128"},
        // Blend divides by 256: an opaque character over an opaque outline
        // keeps 254 of its 255.
        {"opaque over opaque", {{255, red, true}, {255, white, false}}, "254,254,254,255"},
        {"a transparent colour draws nothing",
         {{255, red, true}, {255, ColorRGBAu(0xFFFFFF00u), false}},
         "255,0,0,255"},
    };
    for (Case const& c : cases)
    {
        std::vector<Glyph> entries;
        for (auto const& [coverage, color, outline] : c.entries)
            entries.push_back(filled(coverage, color, outline));
        TextMetrics metrics;
        // The bitmap is exactly the size of the first entry, and pixel (1, 1) lies inside every
        // entry.
        metrics.FSize = Size2(entries[0].FGlyph.GetBitmap()->bitmap.width, entries[0].FGlyph.GetBitmap()->bitmap.rows);
        std::vector<std::string> reports;
        Pixels pixels;
        // A valid overlay must give no reports.
        reports = ReportsOf([&] { pixels = Render(entries, metrics); });
        EXPECT_TRUE(reports.empty()) << c.name << testing::PrintToString(reports);
        EXPECT_EQ(Channels(At(pixels, metrics, 1, 1)), c.pixel) << c.name;
    }
}

TEST_F(TextBitmapTest, PixelsOutsideTheBitmapAreSkipped)
{
    std::vector<Glyph> entries;
    TextMetrics metrics = Layout(entries, Text(L"HH"));
    ASSERT_EQ(entries.size(), 2u);
    // The second glyph pushed past the right edge by one pixel: its last
    // column must not wrap into the next row's first pixel.
    entries[1].position.x() += 1;
    // Nudging the second glyph one pixel right puts its right edge one column past the bitmap,
    // which the assert below confirms from sizeX.
    int const lastColumn = static_cast<int>(metrics.FSize.x()) - 1;
    ASSERT_EQ(entries[1].position.x() + entries[1].sizeX[1] - entries[1].sizeX[0] - 1, lastColumn + 1);
    Pixels pixels;
    auto const reports = ReportsOf([&] { pixels = Render(entries, metrics); });
    // PreRender reports the out-of-range write as Fatal, yet still returns a bitmap, which is then
    // checked.
    EXPECT_EQ(reports,
              (std::vector<std::string>{"Fatal posInBuffer < parMetrics.FSize.y() * parMetrics.FSize.x() * 4"}));
    // A write past a row's end would land in column 0 of a neighbouring row, so column 0 must stay
    // transparent.
    for (int y = 1; y < static_cast<int>(metrics.FSize.y()); ++y)
        EXPECT_EQ(At(pixels, metrics, 0, y).a, 0) << "row " << y;

    // An empty list: an all-zero bitmap of the size asked for.
    metrics.FSize = Size2(3u, 2u);
    pixels = Render({}, metrics);
    EXPECT_EQ(std::count(pixels.get(), pixels.get() + 24, 0), 24);
}

TEST_F(TextBitmapTest, CaretBoxes)
{
    Margin const margins(10u, 5u, 10u, 5u);
    // With no glyphs, the caret sits at the first two margin values (10, 5), one pixel wide and
    // one line high.
    BoundingBox box = TextProcessor::GetCursorPosition(0, {}, ArialFont(), 1.0f, margins);
    EXPECT_EQ(box.GetPosition().x(), 10.0f);
    EXPECT_EQ(box.GetPosition().y(), 5.0f);
    EXPECT_EQ(box.GetSize().x(), 1.0f);
    EXPECT_EQ(box.GetSize().y(), static_cast<float>(LineHeight()));

    // A missing font: reported when loaded, then a caret of no height each
    // time, without a report (a caret is placed every frame).
    Font* nowhere = nullptr;
    // Stdout is captured so the loader's message stays out of the test output; only the report
    // matters here.
    testing::internal::CaptureStdout();
    auto const loading = ReportsOf([&] { nowhere = FontManager::GetInstance()->GetFont("Nowhere", 0); });
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loading.empty());
    for (int frame = 0; frame < 3; ++frame)
    {
        auto const reports = ReportsOf([&] {
            box =
                TextProcessor::GetCursorPosition(0, {}, FontProperties(nowhere, Size, FontSize::Pixels), 1.0f, margins);
        });
        EXPECT_EQ(reports, std::vector<std::string>{});
        EXPECT_EQ(box.GetSize().y(), 0.0f);
    }

    std::vector<Glyph> entries;
    Layout(entries, Text(L"ab"));
    BoundingBox const b = entries[1].box;
    // Indices at or past the end (2, 3, 100) all put the caret at the right edge of the last
    // glyph's box, on its row, one line high.
    for (std::uint32_t index : {2u, 3u, 100u})
    {
        box = TextProcessor::GetCursorPosition(index, entries, ArialFont(), 1.0f, margins);
        EXPECT_EQ(box.GetPosition().x(), b.GetPosition().x() + b.GetSize().x()) << index;
        EXPECT_EQ(box.GetPosition().y(), b.GetPosition().y()) << index;
        EXPECT_EQ(box.GetSize().y(), static_cast<float>(LineHeight())) << index;
    }
    // After a character without ink, the caret moves by the advance.
    entries.clear();
    // A space has no ink, so the caret after it is found from the space's box x plus the advance
    // of ' '.
    Layout(entries, Text(L"a "));
    box = TextProcessor::GetCursorPosition(2, entries, ArialFont(), 1.0f, margins);
    EXPECT_EQ(box.GetPosition().x(), entries[1].box.GetPosition().x() + static_cast<float>(Advance(L' ')));

    // Index 0 of a bordered text: the first character, not its outline.
    entries.clear();
    // With a border of 2, the two outline entries come first and the characters follow, so
    // entries[2] is "a"; the caret at index 0 takes that box, not its outline's.
    Layout(entries, Text(L"ab", Size, 2));
    ASSERT_EQ(entries.size(), 4u);
    box = TextProcessor::GetCursorPosition(0, entries, ArialFont(), 1.0f, margins);
    EXPECT_EQ(box.GetPosition().x(), entries[2].box.GetPosition().x());
    EXPECT_EQ(box.GetSize().x(), entries[2].box.GetSize().x());
    EXPECT_GT(box.GetSize().x(), 0.0f);
}

TEST_F(TextBitmapTest, HitTest)
{
    // An empty glyph list gives index 0 for any point.
    EXPECT_EQ(TextProcessor::GetIDAtPosition({}, float2(5.0f, 5.0f)), 0u);

    std::vector<Glyph> entries;
    Layout(entries, Text(L"ab"));
    float const y = static_cast<float>(entries[0].position.y());
    float const ax = static_cast<float>(entries[0].position.x());
    float const bx = static_cast<float>(entries[1].position.x());
    struct Case
    {
        char const* name;
        float2 point;
        std::uint32_t index;
    };
    // The result is the caret index nearest the point: a point right of every glyph gives the
    // glyph count, and a point halfway between two glyphs gives the earlier one.
    Case const cases[] = {
        {"on a", float2(ax, y), 0},
        {"nearer b", float2(bx - 1.0f, y), 1},
        {"far right", float2(1000.0f, y), 2},
        {"a tie goes to the earlier", float2((ax + bx) / 2.0f, y), 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TextProcessor::GetIDAtPosition(entries, c.point), c.index) << c.name;

    // The outline entries of a bordered text count too.
    entries.clear();
    Layout(entries, Text(L"ab", Size, 2));
    // Counted over the outline entries as well, a point far to the right gives 4, the full entry
    // count.
    EXPECT_EQ(TextProcessor::GetIDAtPosition(entries, float2(1000.0f, y)), 4u);
}
} // namespace TextTests
