// CPU time of laying out and rendering the texts that cost the most per
// frame, and, as the floor, FreeType alone loading and rendering the same
// glyphs (and their outlines) at the same sizes:
// - the title's two lines at the main menu's scale 1.5, which the title lays
//   out again on every frame of its glide: "Music Generator" (135 UI units,
//   2-pixel border) and "Clavina" (48 UI units, 1-pixel border), centred, in
//   the 1600 x 900 window (0.625 pixel per UI unit) and fullscreen at 1440
//   lines (1 pixel per UI unit);
// - a 300-character paragraph at 16 pixels with a 1-pixel border, justified
//   in 400 pixels.
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/TextProcessor.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <benchmark/benchmark.h>

#include FT_GLYPH_H
#include FT_STROKER_H

#include <string>
#include <vector>

namespace
{
using namespace Global;

// Exactly 300 characters.
std::wstring const Paragraph =
    std::wstring(
        L"Random: a piece of several sections, each over its own chords, with a bass pattern, a melody and a "
        L"second melody above it; the seed gives the key, the mode, the tempo and the number of beats in a "
        L"measure. Pattern Repeat: the same sections come back in an order the seed decides, so that the piece "
        L"has a form to follow.")
        .substr(0, 300);

struct Line
{
    std::wstring text;
    std::uint32_t size; // UI units, scaled
    std::int64_t border;
    char const* font;
};

std::vector<Line> const TitleLines = {{L"Music Generator", 135, 2, "Minecrafter_3"},
                                      {L"Clavina", 48, 1, "Minecrafter_3"}};

class Fonts
{
public:
    Fonts()
    {
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        FontManager::CreateInstance();
        FontManager::GetInstance()->Init("common/Fonts");
    }
    ~Fonts() { Singleton<FontManager>::DeleteInstance(); }
};

AdvancedTextProperties MakeText(Line const& parLine, FontSize::Type parSizeType)
{
    TextProperties properties;
    properties.FText = parLine.text;
    properties.FFont = FontProperties(FontManager::GetInstance()->GetFont(parLine.font, 0), parLine.size, parSizeType);
    properties.FColor = ColorRGBAu(0xFFFFFFFFu);
    properties.FBorder = BorderProperties(parLine.border, ColorRGBAu(0x000000FFu));
    return AdvancedTextProperties(properties);
}

// One layout and its bitmap, as the text component makes them.
void LayOutAndRender(AdvancedTextProperties& parText, ParagraphProperties const& parParagraph, float parScale)
{
    std::vector<Glyph> glyphs;
    TextMetrics const metrics =
        TextProcessor::PreProcess(glyphs, parText, parParagraph, parScale, MyVector<std::uint32_t, 2>(0u, 0u));
    unsigned char* const pixels = TextProcessor::PreRender(glyphs, metrics);
    benchmark::DoNotOptimize(pixels);
    TrackedDeleteArray(pixels);
}

// FreeType alone: every glyph loaded and rendered, its outline stroked and
// rendered, at the line's pixel size.
void FreeTypeFloor(Line const& parLine, std::uint32_t parPixelSize)
{
    FT_Face const face = FontManager::GetInstance()->GetFont(parLine.font, 0)->GetFace();
    FT_Stroker const stroker = FontManager::GetInstance()->GetStroker();
    FT_Set_Pixel_Sizes(face, 0, parPixelSize);
    FT_Stroker_Set(stroker, parLine.border * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    for (wchar_t character : parLine.text)
    {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(character)), FT_LOAD_DEFAULT);
        FT_Glyph glyph = nullptr;
        FT_Glyph stroke = nullptr;
        FT_Get_Glyph(face->glyph, &glyph);
        FT_Get_Glyph(face->glyph, &stroke);
        FT_Glyph_StrokeBorder(&stroke, stroker, false, true);
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
        FT_Glyph_To_Bitmap(&stroke, FT_RENDER_MODE_NORMAL, nullptr, 1);
        benchmark::DoNotOptimize(glyph);
        FT_Done_Glyph(glyph);
        FT_Done_Glyph(stroke);
    }
}

float const Ratios[] = {0.625f, 1.0f};

void BM_TitleLayout(benchmark::State& parState)
{
    Fonts fonts;
    float const scale = Ratios[parState.range(0)];
    std::vector<AdvancedTextProperties> texts;
    for (Line const& line : TitleLines)
        texts.push_back(MakeText(line, FontSize::Scaled));
    ParagraphProperties centred;
    centred.FParagraphStyle = ParagraphStyle::Center;
    for (auto _ : parState)
    {
        for (AdvancedTextProperties& text : texts)
            LayOutAndRender(text, centred, scale);
    }
    texts.clear();
}
BENCHMARK(BM_TitleLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TitleFreeTypeFloor(benchmark::State& parState)
{
    Fonts fonts;
    float const scale = Ratios[parState.range(0)];
    for (auto _ : parState)
    {
        for (Line const& line : TitleLines)
            FreeTypeFloor(line, static_cast<std::uint32_t>(static_cast<float>(line.size) * scale));
    }
}
BENCHMARK(BM_TitleFreeTypeFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

Line const ParagraphLine{Paragraph, 16, 1, "Arial"};

void BM_JustifiedParagraph(benchmark::State& parState)
{
    Fonts fonts;
    {
        AdvancedTextProperties text = MakeText(ParagraphLine, FontSize::Pixels);
        ParagraphProperties justified;
        justified.FMaxWidth = 400;
        justified.FParagraphStyle = ParagraphStyle::Justify;
        for (auto _ : parState)
            LayOutAndRender(text, justified, 1.0f);
    }
    parState.counters["characters"] = static_cast<double>(Paragraph.size());
}
BENCHMARK(BM_JustifiedParagraph)->Unit(benchmark::kMicrosecond);

void BM_ParagraphFreeTypeFloor(benchmark::State& parState)
{
    Fonts fonts;
    for (auto _ : parState)
        FreeTypeFloor(ParagraphLine, 16);
}
BENCHMARK(BM_ParagraphFreeTypeFloor)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
