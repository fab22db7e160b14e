// Text components: layout only when the text, its style or its room changes;
// placement of the layout's origin with and without anchors (the anchor terms
// are subtracted twice, and later screens rely on it); wrapping at the box's
// width in window pixels; the caret; the hit test; and the bitmap drawn at its
// place.
#include "UIFixture.h"

#include "graphics/Sources/Texture.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"

#include <cmath>

namespace UITests
{
namespace
{
    char const* const TextFile = "UserInterface/UITextComponent.cpp";

    TextProperties Arial(std::wstring parText, unsigned int parSize = 20, unsigned int parColor = 0xFFFFFFFFu)
    {
        TextProperties text;
        text.FText = std::move(parText);
        text.FFont = FontProperties(FontManager::GetInstance()->GetFont("Arial", 0), parSize, FontSize::Pixels);
        text.FColor = ColorRGBAu(parColor);
        return text;
    }

    UIFrameProperties At(float2 parPosition)
    {
        UIFrameProperties properties;
        properties.FAbsolutePosition = parPosition;
        return properties;
    }
} // namespace

class TextTest : public UITest
{
};

TEST_F(TextTest, TheSameTextAgainIsNeitherLaidOutNorRenderedAgain)
{
    TextProperties text = Arial(L"Clavina");
    UITextComponent component(At(F(10.f, 10.f)), text, ParagraphProperties());
    Draw(component);
    Texture const* const first = component.GetTexture();
    ASSERT_NE(first, nullptr);
    float2 const size = component.GetSize();
    EXPECT_GT(size.x(), 0.f);

    component.SetText(L"Clavina");
    EXPECT_TRUE(component.HasValidPlacement());
    Draw(component);
    EXPECT_EQ(component.GetTexture(), first);

    // Same length, another text: a new layout and a new texture.
    component.SetText(L"Wwwwwww");
    EXPECT_FALSE(component.HasValidPlacement());
    Draw(component);
    EXPECT_NE(component.GetTexture(), first);
    EXPECT_NE(component.GetSize().x(), size.x());
    EXPECT_FLOAT_EQ(component.GetSize().x(), static_cast<float>(component.GetTexture()->GetWidth()));
}

TEST_F(TextTest, AMoveKeepsTheLayoutAFatherThatResizesDoesNot)
{
    UIContainer father(Absolute(F(0.f, 0.f), F(100.f, 50.f)));
    UIFrameProperties properties;
    properties.FRelativePosition = F(0.f, 0.f);
    properties.FRelativeSize = F(1.f, 1.f);
    TextProperties text = Arial(L"Seed");
    UITextComponent component(properties, text, ParagraphProperties());
    father.AddComponent_AssertNotContained(&component);
    Draw(father);
    Texture const* const first = component.GetTexture();

    father.SetFrameProperties(Absolute(F(30.f, 5.f), F(100.f, 50.f)));
    Draw(father);
    EXPECT_EQ(component.GetTexture(), first);
    EXPECT_FLOAT_EQ(component.GetPosition().x(), 30.f - component.GetTextMetrics().FOriginOffset.x());

    father.SetFrameProperties(Absolute(F(30.f, 5.f), F(120.f, 50.f)));
    Draw(father);
    EXPECT_NE(component.GetTexture(), first);
}

struct OriginCase
{
    char const* name;
    std::function<void(UIFrameProperties&)> anchor;
    // The expected top-left corner from the frame position p, the text's size
    // s and its origin offset o (UI units, ratio 1).
    std::function<float2(float2, float2, float2)> corner;
};

class OriginTest : public TextTest, public testing::WithParamInterface<OriginCase>
{
};

TEST_P(OriginTest, TheLayoutOriginOrTheAnchorLandsOnThePosition)
{
    OriginCase const& c = GetParam();
    UIFrameProperties properties = At(F(50.f, 40.f));
    c.anchor(properties);
    TextProperties text = Arial(L"Ag");
    ParagraphProperties paragraph;
    paragraph.FPixelMargin = MyVector<std::uint32_t, 4>(3u, 2u, 3u, 2u);
    UITextComponent component(properties, text, paragraph);
    auto const reports = CaptureReports([&] { Draw(component); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    TextMetrics const& metrics = component.GetTextMetrics();
    float2 const size(static_cast<float>(metrics.FSize.x()), static_cast<float>(metrics.FSize.y()));
    float2 const offset(static_cast<float>(metrics.FOriginOffset.x()), static_cast<float>(metrics.FOriginOffset.y()));
    float2 const expected = c.corner(F(50.f, 40.f), size, offset);
    EXPECT_FLOAT_EQ(component.GetPosition().x(), expected.x());
    EXPECT_FLOAT_EQ(component.GetPosition().y(), expected.y());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OriginTest,
    testing::Values(
        OriginCase{"NoAnchorPutsTheLayoutOriginThere", [](UIFrameProperties&) {},
                   [](float2 p, float2, float2 o) { return p - o; }},
        // The first subtraction used the frame's size, 0.
        OriginCase{"ARelativeOriginAnchorsOnTheTextsSize",
                   [](UIFrameProperties& f) { f.FRelativeOrigin = F(0.5f, 1.f); },
                   [](float2 p, float2 s, float2) { return F(p.x() - 0.5f * s.x(), p.y() - s.y()); }},
        OriginCase{"AnAbsoluteOriginIsSubtractedTwice", [](UIFrameProperties& f) { f.FAbsoluteOrigin = F(3.f, 4.f); },
                   [](float2 p, float2, float2) { return F(p.x() - 6.f, p.y() - 8.f); }},
        OriginCase{"APixelOriginIsSubtractedTwice", [](UIFrameProperties& f) { f.FPixelOrigin = F(5.f, 1.f); },
                   [](float2 p, float2, float2) { return F(p.x() - 10.f, p.y() - 2.f); }},
        // One axis anchored, the other placed by the layout origin.
        OriginCase{"AnchorsPerAxis", [](UIFrameProperties& f) { f.FAbsoluteOrigin = F(2.f, InvalidFloat()); },
                   [](float2 p, float2, float2 o) { return F(p.x() - 4.f, p.y() - o.y()); }}),
    [](testing::TestParamInfo<OriginCase> const& parInfo) { return parInfo.param.name; });

// The room of the layout is the box's width in window pixels: at 0.625 a box
// of 160 UI units wraps at 100 pixels, and the box stays inside it.
TEST_F(TextTest, ATextWrapsAtItsBoxWidthAtAnyPixelRatio)
{
    gPixelRatio = 0.625f;
    UIFrameProperties properties = Absolute(F(0.f, 0.f), F(160.f, InvalidFloat()));
    TextProperties text = Arial(L"one two three four five six seven eight nine ten");
    UITextComponent component(properties, text, ParagraphProperties());
    Draw(component);
    TextMetrics const& metrics = component.GetTextMetrics();
    EXPECT_LE(metrics.FSize.x(), 100u);
    EXPECT_GT(metrics.FSize.x(), 60u);
    EXPECT_LE(component.GetSize().x(), 160.f);
    EXPECT_FLOAT_EQ(component.GetSize().y(), static_cast<float>(metrics.FSize.y()) / 0.625f);

    TextProperties line = Arial(L"one");
    UITextComponent oneLine(properties, line, ParagraphProperties());
    Draw(oneLine);
    EXPECT_GT(metrics.FSize.y(), 2 * oneLine.GetTextMetrics().FSize.y());

    // A paragraph maximum of its own ignores the box.
    ParagraphProperties wide;
    wide.FMaxWidth = 2000;
    UITextComponent unbounded(properties, text, wide);
    Draw(unbounded);
    EXPECT_GT(unbounded.GetTextMetrics().FSize.x(), 150u);
}

TEST_F(TextTest, TheHitTestMeasuresInWindowPixels)
{
    gPixelRatio = 0.625f;
    TextProperties text = Arial(L"abcdef");
    UITextComponent component(At(F(0.f, 0.f)), text, ParagraphProperties());
    Draw(component);
    float2 const position = component.GetPosition();
    float2 const size = component.GetSize();
    EXPECT_EQ(component.GetIDAtPosition(position), 0u);
    EXPECT_EQ(component.GetIDAtPosition(F(position.x() + size.x() + 50.f, position.y())), 6u);
    // Just past the middle of the box in UI units is the middle of the text.
    unsigned int const middle = component.GetIDAtPosition(F(position.x() + size.x() * 0.5f, position.y()));
    EXPECT_GE(middle, 2u);
    EXPECT_LE(middle, 4u);
}

TEST_F(TextTest, TheCaretIsCreatedOnDemandAndFollowsTheLayout)
{
    TextProperties text = Arial(L"ab");
    UITextComponent component(At(F(10.f, 10.f)), text, ParagraphProperties());
    auto reports = CaptureReports([&] { component.SetCursorPos(2); });
    ExpectReports(reports, {Expect("Warning", TextFile, "FCursor != nullptr")});
    EXPECT_EQ(component.GetCursorPos(), 2u);

    component.ShowCursor(0.f); // created, hidden at once
    ASSERT_NE(component.GetCursor(), nullptr);
    EXPECT_FALSE(component.GetCursor()->IsActivated());
    component.ShowCursor(std::nanf(""));
    EXPECT_TRUE(component.GetCursor()->IsActivated());

    Draw(component);
    UIRectangle const& caret = *component.GetCursor();
    float const afterB = caret.GetPosition().x();
    EXPECT_FLOAT_EQ(caret.GetSize().x(), 1.f);
    EXPECT_GT(caret.GetSize().y(), 10.f);
    EXPECT_GT(afterB, component.GetPosition().x());

    // The caret follows the new layout at index 2: now in front of "c", whose
    // bearing may shift it by a pixel.
    component.SetText(L"abcd");
    Draw(component);
    EXPECT_NEAR(caret.GetPosition().x(), afterB, 1.5f);
    component.SetCursorPos(4);
    Draw(component);
    EXPECT_GT(caret.GetPosition().x(), afterB);
}

TEST_F(TextTest, AFontSizeWithoutFontRunIsWarnedAndChangesNothing)
{
    TextProperties simple = Arial(L"x");
    AdvancedTextProperties text(simple);
    text.FFonts.clear();
    UITextComponent component(At(F(0.f, 0.f)), text, ParagraphProperties());
    auto const reports = CaptureReports([&] { component.SetFontSize(30); });
    ExpectReports(reports, {Expect("Warning", TextFile, "!FTextProperties.FFonts.empty()")});
    EXPECT_TRUE(component.NeedsPreProcess());
}

// Black text with margins at its place, and a white caret column one pixel
// wide, read back from the framebuffer.
TEST_F(TextTest, TheBitmapIsDrawnAtItsPlaceWithAOnePixelCaret)
{
    TextProperties text = Arial(L"HH", 30, 0x000000FFu);
    ParagraphProperties paragraph;
    paragraph.FPixelMargin = MyVector<std::uint32_t, 4>(5u, 5u, 5u, 5u);
    UITextComponent component(At(F(20.f, 20.f)), text, paragraph);
    component.ShowCursor(1.f);
    component.SetCursorPos(1);
    Picture picture;
    auto const reports = CaptureReports([&] { picture = DrawPicture({&component}); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);

    UIRectangle const& caret = *component.GetCursor();
    int const column = static_cast<int>(caret.GetPosition().x());
    BoundingBox const box = component.GetBBox();
    int const left = static_cast<int>(box.GetPosition().x());
    int const top = static_cast<int>(box.GetPosition().y());
    int const right = left + static_cast<int>(box.GetSize().x());
    int const bottom = top + static_cast<int>(box.GetSize().y());
    EXPECT_FLOAT_EQ(box.GetPosition().x(), 20.f - component.GetTextMetrics().FOriginOffset.x());
    int ink = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y)[3] != 0 && x != column)
            {
                EXPECT_TRUE(x >= left && x < right && y >= top && y < bottom) << x << "," << y;
                ++ink;
            }
    EXPECT_GT(ink, 100);

    int const caretTop = static_cast<int>(caret.GetPosition().y());
    int const caretBottom = caretTop + static_cast<int>(caret.GetSize().y());
    for (int y = caretTop; y < caretBottom; ++y)
    {
        EXPECT_EQ(picture.Pixel(column, y), "255 255 255 255") << y;
        EXPECT_NE(picture.Pixel(column + 1, y), "255 255 255 255") << y;
    }
}
} // namespace UITests
