// libFuzzer harness over the whole text layout: any bytes become a text in
// one or two font, colour and border runs, a paragraph (style, width and
// height limits, overflow rules, margins, line spacing) and a layout scale;
// the text is laid out, rendered, and asked for carets and hit tests. Nothing
// may hang, read or write out of bounds, or leak or free a glyph twice.
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/TextProcessor.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Global;

namespace
{
// Reads the input a byte at a time; 0 once it is used up.
struct Reader
{
    std::uint8_t const* data;
    std::size_t size;

    std::uint8_t Byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

// Letters of both cases, some with negative bearings or wide ink, spaces,
// line breaks, the ellipsis, a NUL, accents and characters the font lacks.
wchar_t Character(std::uint8_t parByte)
{
    static wchar_t const characters[] = L"aAbjVWmi.,' \n\n   xyzTgQ\u2026\u00e9\u00c9\u4e00\U0001F600\0";
    constexpr std::size_t count = sizeof(characters) / sizeof(characters[0]);
    return characters[parByte % count];
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    FontManager::CreateInstance();
    FontManager::GetInstance()->Init("common/Fonts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* parData, std::size_t parSize)
{
    Reader in{parData, parSize};
    std::uint8_t const rules = in.Byte();
    std::uint8_t const looks = in.Byte();

    ParagraphProperties paragraph;
    paragraph.FParagraphStyle = static_cast<ParagraphStyle::Type>(rules & 3);
    paragraph.FWidthOverflow = static_cast<SizeOverflow::Type>((rules >> 2) & 3);
    paragraph.FHeightOverflow = static_cast<SizeOverflow::Type>((rules >> 4) & 3);
    paragraph.FCutStyle = static_cast<CutStyle::Type>((rules >> 6) & 1);
    paragraph.FMaxWidth = in.Byte() * 2u;
    paragraph.FMaxHeight = in.Byte();
    paragraph.FLineSpacing = in.Byte() % 8;
    std::uint8_t const margins = in.Byte();
    paragraph.FPixelMargin =
        MyVector<std::uint32_t, 4>(margins & 3u, (margins >> 2) & 3u, (margins >> 4) & 7u, (margins >> 7) * 9u);

    Font* const regular = FontManager::GetInstance()->GetFont("Arial", (looks >> 4) & 3);
    Font* const title = FontManager::GetInstance()->GetFont("Minecrafter_3", 0);
    TextProperties simple;
    simple.FFont =
        FontProperties(regular, 1u + in.Byte() % 64u, (looks & 1) != 0 ? FontSize::Pixels : FontSize::Scaled);
    simple.FColor = ColorRGBAu(0xFFFFFF00u | in.Byte());
    simple.FKerning = (looks & 2) != 0;
    simple.FUseLineHeight = (looks & 4) != 0;
    simple.FBorder = BorderProperties((looks >> 6) & 3, ColorRGBAu(0x000000FFu));
    float const scale = 0.25f + static_cast<float>(in.Byte() % 8) * 0.25f;

    std::size_t const length = in.Byte() % 160;
    std::uint8_t const secondRun = in.Byte();
    for (std::size_t k = 0; k < length && in.size > 0; ++k)
        simple.FText.push_back(Character(in.Byte()));

    AdvancedTextProperties text(simple);
    // A second run of each kind, sometimes past the text's end or out of order.
    if ((looks & 8) != 0)
    {
        std::uint32_t const start = secondRun % 40;
        text.FFonts.push_back({FontProperties(title, 1u + secondRun % 48u, FontSize::Pixels), start});
        text.FColors.push_back({ColorRGBAu(0xFF0000FFu), start / 2});
        text.FBorders.push_back({BorderProperties(secondRun & 1, ColorRGBAu(0x00FF00FFu)), start + 1});
    }

    MyVector<std::uint32_t, 2> const sizeOverride(static_cast<std::uint32_t>(in.Byte() % 4 == 0 ? in.Byte() : 0), 0u);
    std::vector<Glyph> glyphs;
    TextMetrics const metrics = TextProcessor::PreProcess(glyphs, text, paragraph, scale, sizeOverride);
    if (static_cast<std::uint64_t>(metrics.FSize.x()) * metrics.FSize.y() <= (1u << 22))
        TrackedDeleteArray(TextProcessor::PreRender(glyphs, metrics));
    for (std::uint32_t index : {0u, 1u, static_cast<std::uint32_t>(glyphs.size()), 1000u})
        TextProcessor::GetCursorPosition(index, glyphs, text.FFonts[0].first, scale, paragraph.FPixelMargin);
    TextProcessor::GetIDAtPosition(glyphs, float2(static_cast<float>(in.Byte()), static_cast<float>(in.Byte())));
    return 0;
}
