// The text tests' fixture: a font manager on the generated fonts folder, the
// Liberation Sans face that stands in for "Arial", builders of text records,
// and FreeType's own measures of that face, read without the text processor.
//
// Glyph lists hold FreeType images of the manager's library: every test keeps
// them local, so that they are released before the manager is deleted.
#pragma once

#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/TextProcessor.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Tests/Support/AssertReports.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TextTests
{
using namespace Global;

// "level condition: message", one per report, to compare in one go.
template <typename Action>
std::vector<std::string> ReportsOf(Action&& parAction)
{
    std::vector<std::string> lines;
    for (TestSupport::Report const& report : TestSupport::ReportsOf(std::forward<Action>(parAction)))
    {
        std::string line = report.level + " " + report.condition;
        if (!report.message.empty())
            line += ": " + report.message;
        lines.push_back(line);
    }
    return lines;
}

using Margin = MyVector<std::uint32_t, 4>;
using Size2 = MyVector<std::uint32_t, 2>;

class TextTest : public testing::Test
{
protected:
    static constexpr std::uint32_t Size = 20;

    void SetUp() override
    {
        FSavedPath = gGlobalPath;
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        FontManager::CreateInstance();
        FontManager::GetInstance()->Init("common/Fonts");
        FArial = FontManager::GetInstance()->GetFont("Arial", 0);
        ASSERT_NE(FArial->GetFace(), nullptr) << "the fonts are made by scripts/assets/fonts.sh";
    }

    void TearDown() override
    {
        if (FontManager::HasInstance())
            Singleton<FontManager>::DeleteInstance();
        SetGlobalPath(FSavedPath.c_str());
    }

    FT_Face Face() const { return FArial->GetFace(); }
    static FT_Stroker Stroker() { return FontManager::GetInstance()->GetStroker(); }

    FontProperties ArialFont(std::uint32_t parSize = Size) const
    {
        return FontProperties(FArial, parSize, FontSize::Pixels);
    }

    // Opaque white glyphs in one run of each kind.
    AdvancedTextProperties Text(std::wstring const& parText, std::uint32_t parSize = Size,
                                std::int64_t parBorder = 0) const
    {
        TextProperties properties;
        properties.FText = parText;
        properties.FFont = ArialFont(parSize);
        properties.FColor = ColorRGBAu(0xFFFFFFFFu);
        properties.FBorder = BorderProperties(parBorder, ColorRGBAu(0x000000FFu));
        return AdvancedTextProperties(properties);
    }

    // The loading stage alone, at scale 1.
    std::vector<PreProcessGlyph> Load(AdvancedTextProperties const& parText, std::uint32_t& paroutStrokeNb,
                                      FT_Stroker parStroker = nullptr)
    {
        std::vector<PreProcessGlyph> glyphs;
        TextProcessor::LoadPreProcessGlyphList(glyphs, parText, 1.0f, parStroker, paroutStrokeNb);
        return glyphs;
    }

    // The whole layout at scale 1.
    TextMetrics Layout(std::vector<Glyph>& paroutGlyphs, AdvancedTextProperties parText,
                       ParagraphProperties const& parParagraph = ParagraphProperties())
    {
        return TextProcessor::PreProcess(paroutGlyphs, parText, parParagraph, 1.0f, Size2(0u, 0u));
    }

    // --- FreeType's own measures of the face, whole pixels ------------------

    void SetSize(std::uint32_t parSize) const { FT_Set_Pixel_Sizes(Face(), 0, parSize); }

    int Advance(wchar_t parCharacter, std::uint32_t parSize = Size) const
    {
        SetSize(parSize);
        FT_Load_Char(Face(), static_cast<FT_ULong>(parCharacter), FT_LOAD_DEFAULT);
        return static_cast<int>(Face()->glyph->advance.x >> 6);
    }

    int Kerning(wchar_t parFirst, wchar_t parSecond, std::uint32_t parSize = Size) const
    {
        SetSize(parSize);
        FT_Vector kerning = {0, 0};
        FT_Get_Kerning(Face(), FT_Get_Char_Index(Face(), static_cast<FT_ULong>(parFirst)),
                       FT_Get_Char_Index(Face(), static_cast<FT_ULong>(parSecond)), FT_KERNING_DEFAULT, &kerning);
        return static_cast<int>(kerning.x >> 6);
    }

    // The rendered bitmap's box: left, bottom, right, top (y upwards), pixels.
    struct Ink
    {
        int left;
        int bottom;
        int right;
        int top;
    };

    Ink InkOf(wchar_t parCharacter, std::uint32_t parSize = Size) const
    {
        SetSize(parSize);
        FT_Load_Char(Face(), static_cast<FT_ULong>(parCharacter), FT_LOAD_RENDER);
        FT_GlyphSlot const slot = Face()->glyph;
        return Ink{slot->bitmap_left, slot->bitmap_top - static_cast<int>(slot->bitmap.rows),
                   slot->bitmap_left + static_cast<int>(slot->bitmap.width), slot->bitmap_top};
    }

    int LineHeight(std::uint32_t parSize = Size) const
    {
        SetSize(parSize);
        return static_cast<int>(Face()->size->metrics.height >> 6);
    }

    int Ascender(std::uint32_t parSize = Size) const
    {
        SetSize(parSize);
        return static_cast<int>(Face()->size->metrics.ascender >> 6);
    }

    // Pen position of the last character of one line from its first, with
    // kerning, plus the left overhang of the first: its line position.
    int LinePosition(std::wstring const& parLine, std::uint32_t parSize = Size) const
    {
        int const left = InkOf(parLine.front(), parSize).left;
        int position = left < 0 ? -left : 0;
        for (std::size_t k = 1; k < parLine.size(); ++k)
            position += Advance(parLine[k - 1], parSize) + Kerning(parLine[k - 1], parLine[k], parSize);
        return position;
    }

    // Where the ink of one line ends: the width it needs.
    int RightEdge(std::wstring const& parLine, std::uint32_t parSize = Size) const
    {
        return LinePosition(parLine, parSize) + InkOf(parLine.back(), parSize).right;
    }

    Font* FArial = nullptr;

private:
    std::string FSavedPath;
};

// The working list as text: "|" for every line break before a glyph.
inline std::wstring LinesOf(std::vector<PreProcessGlyph> const& parGlyphs)
{
    std::wstring text;
    for (PreProcessGlyph const& glyph : parGlyphs)
    {
        text.append(glyph.FLineBreakNb, L'|');
        text.push_back(glyph.FCharacter);
    }
    return text;
}

inline std::string Narrow(std::wstring const& parText)
{
    std::string text;
    for (wchar_t character : parText)
        text += character == TextProcessor::EllipsisCharacter ? std::string("...")
                                                              : std::string(1, static_cast<char>(character));
    return text;
}
} // namespace TextTests
