// Rectangles and textured quads, read back from the framebuffer: fill and
// border, size from the texture at the window's pixel ratio, the two tint
// colours as the button feedback uses them, a quad without texture; and no
// uniform that the programs lack.
#include "UIFixture.h"

#include "graphics/Sources/Texture.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UISimpleTextureComponent.h"

#include <cmath>

namespace UITests
{
namespace
{
    char const* const TextureFile = "UserInterface/UISimpleTextureComponent.cpp";

    std::string const Clear = "0 0 0 0";
    std::string const Red = "255 0 0 255";
    std::string const Green = "0 255 0 255";
    std::string const Blue = "0 0 255 255";

    // A width x height texture of one opaque colour.
    Texture* SolidTexture(unsigned int parWidth, unsigned int parHeight, unsigned char parR, unsigned char parG,
                          unsigned char parB)
    {
        unsigned char* const pixels = TRACKED_NEW unsigned char[parWidth * parHeight * 4];
        for (unsigned int i = 0; i < parWidth * parHeight; ++i)
        {
            pixels[i * 4 + 0] = parR;
            pixels[i * 4 + 1] = parG;
            pixels[i * 4 + 2] = parB;
            pixels[i * 4 + 3] = 255;
        }
        return TRACKED_NEW Texture(pixels, parWidth, parHeight, GL_RGBA, GL_RGBA);
    }

    void ExpectNear(unsigned char const* parPixel, float parR, float parG, float parB)
    {
        EXPECT_NEAR(parPixel[0], parR, 1.0);
        EXPECT_NEAR(parPixel[1], parG, 1.0);
        EXPECT_NEAR(parPixel[2], parB, 1.0);
        EXPECT_EQ(parPixel[3], 255);
    }
} // namespace

class DrawingTest : public UITest
{
};

TEST_F(DrawingTest, ARectangleDrawsItsOnePixelBorderItsFillThenItsChildren)
{
    UIRectangle box(Absolute(F(10.f, 10.f), F(20.f, 10.f)), ColorRGBAf(0xFF0000FFu));
    box.SetBorder(1, ColorRGBAf(0x00FF00FFu));
    UIFrameProperties childProperties;
    childProperties.FAbsolutePosition = F(5.f, 3.f);
    childProperties.FAbsoluteSize = F(4.f, 4.f);
    UIRectangle child(childProperties, ColorRGBAf(0x0000FFFFu));
    box.AddComponent_AssertNotContained(&child);

    Picture picture;
    auto const reports = CaptureReports([&] { picture = DrawPicture({&box}); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    for (auto [x, y] : {std::pair{10, 10}, {29, 10}, {10, 19}, {29, 19}, {20, 10}, {10, 15}})
        EXPECT_EQ(picture.Pixel(x, y), Green) << x << "," << y;
    for (auto [x, y] : {std::pair{11, 11}, {28, 18}, {14, 12}})
        EXPECT_EQ(picture.Pixel(x, y), Red) << x << "," << y;
    for (auto [x, y] : {std::pair{9, 10}, {30, 10}, {10, 9}, {10, 20}})
        EXPECT_EQ(picture.Pixel(x, y), Clear) << x << "," << y;
    EXPECT_EQ(picture.Pixel(15, 13), Blue);
    EXPECT_EQ(picture.Pixel(18, 16), Blue);

    // New looks take effect at the next draw without a new placement; a
    // border of 0 is no border; a fill of alpha 0 leaves the border.
    box.SetColor(ColorRGBAf(0x0000FF00u));
    box.SetBorder(0, ColorRGBAf(0x00FF00FFu));
    EXPECT_TRUE(box.HasValidPlacement());
    picture = DrawPicture({&box});
    EXPECT_EQ(picture.Pixel(10, 10), Clear);
    EXPECT_EQ(picture.Pixel(12, 12), Clear);
    EXPECT_EQ(picture.Pixel(15, 13), Blue);

    // Hidden: neither the box nor its children.
    box.SetColor(ColorRGBAf(0xFF0000FFu));
    box.HideFromUI();
    picture = DrawPicture({&box});
    EXPECT_EQ(picture.Pixel(12, 12), Clear);
    EXPECT_EQ(picture.Pixel(15, 13), Clear);
}

// 48 x 48 texels at 0.625 pixels per UI unit: 76.8 x 76.8 UI units, whatever
// the frame properties say, covering exactly 48 x 48 pixels.
TEST_F(DrawingTest, AQuadSizedByItsTextureCoversOnePixelPerTexel)
{
    gPixelRatio = 0.625f;
    UIFrameProperties properties = Absolute(F(16.f, 16.f), F(10.f, 10.f));
    UISimpleTextureComponent quad(properties, SolidTexture(48, 48, 200, 100, 50), true, true);
    Picture picture;
    auto const reports = CaptureReports([&] { picture = DrawPicture({&quad}); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    EXPECT_FLOAT_EQ(quad.GetSize().x(), 76.8f);
    EXPECT_FLOAT_EQ(quad.GetSize().y(), 76.8f);
    int covered = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            covered += picture.Pixel(x, y) != Clear;
    EXPECT_EQ(covered, 48 * 48);
    EXPECT_EQ(picture.Pixel(10, 10), "200 100 50 255");
    EXPECT_EQ(picture.Pixel(57, 57), "200 100 50 255");
    EXPECT_EQ(picture.Pixel(58, 57), Clear);
    EXPECT_EQ(picture.Pixel(9, 10), Clear);

    // The anchor is computed for the texture's size; another texture
    // resizes the box at the next draw.
    properties.FRelativeOrigin = F(1.f, 1.f);
    quad.SetFrameProperties(properties);
    quad.SetTexture(SolidTexture(16, 8, 1, 2, 3));
    DrawPicture({&quad});
    EXPECT_FLOAT_EQ(quad.GetSize().x(), 25.6f);
    EXPECT_FLOAT_EQ(quad.GetSize().y(), 12.8f);
    EXPECT_FLOAT_EQ(quad.GetPosition().x(), 16.f - 25.6f);
    EXPECT_FLOAT_EQ(quad.GetPosition().y(), 16.f - 12.8f);
}

// One flag: that axis keeps the texture's proportions at the other axis's
// size from the frame properties.
TEST_F(DrawingTest, OneFlagKeepsTheTextureProportions)
{
    UISimpleTextureComponent wide(Absolute(F(0.f, 0.f), F(5.f, 20.f)), SolidTexture(48, 24, 1, 1, 1), true, false);
    UISimpleTextureComponent tall(Absolute(F(0.f, 0.f), F(12.f, 5.f)), SolidTexture(48, 24, 1, 1, 1), false, true);
    Place(wide);
    Place(tall);
    EXPECT_FLOAT_EQ(wide.GetSize().x(), 40.f);
    EXPECT_FLOAT_EQ(wide.GetSize().y(), 20.f);
    EXPECT_FLOAT_EQ(tall.GetSize().x(), 12.f);
    EXPECT_FLOAT_EQ(tall.GetSize().y(), 6.f);
}

TEST_F(DrawingTest, WithoutTextureOrFlagsTheFrameSizeStands)
{
    UISimpleTextureComponent noTexture(Absolute(F(0.f, 0.f), F(10.f, 20.f)), nullptr, true, true);
    UISimpleTextureComponent noFlags(Absolute(F(0.f, 0.f), F(10.f, 20.f)), SolidTexture(48, 48, 1, 1, 1), false, false);
    Place(noTexture);
    Place(noFlags);
    for (UISimpleTextureComponent* quad : {&noTexture, &noFlags})
    {
        EXPECT_FLOAT_EQ(quad->GetSize().x(), 10.f);
        EXPECT_FLOAT_EQ(quad->GetSize().y(), 20.f);
    }
}

// The texel is tinted towards "uColor" by its alpha, then multiplied by
// "uColorFilter" in proportion to its alpha; the colour feedback of texture
// buttons sets "uColor" and leaves the filter.
TEST_F(DrawingTest, TheTwoTintColoursReachTheProgramAsTheFeedbackSetsThem)
{
    UISimpleTextureComponent quad(Absolute(F(0.f, 0.f), F(8.f, 8.f)), SolidTexture(8, 8, 200, 100, 50), false, false);
    ColorRGBAf const filter(0xFF800080u);
    quad.SetColorFilter(filter);
    ColorButtonFeedback<UISimpleTextureComponent> const feedback(ColorRGBAf(0x00000000u), ColorRGBAf(0x0000FF80u),
                                                                 ColorRGBAf(0xFFFFFFFFu));
    struct Case
    {
        void (IButtonFeedback<UISimpleTextureComponent>::*look)(UISimpleTextureComponent*) const;
        ColorRGBAf color;
    };
    for (Case const& c : {Case{&IButtonFeedback<UISimpleTextureComponent>::Outside, ColorRGBAf(0x00000000u)},
                          Case{&IButtonFeedback<UISimpleTextureComponent>::Hover, ColorRGBAf(0x0000FF80u)},
                          Case{&IButtonFeedback<UISimpleTextureComponent>::Pressed, ColorRGBAf(0xFFFFFFFFu)}})
    {
        (feedback.*c.look)(&quad);
        EXPECT_EQ(quad.GetColor().b, c.color.b);
        EXPECT_EQ(quad.GetColor().a, c.color.a);
        EXPECT_EQ(quad.GetColorFilter().g, filter.g);
        Picture picture;
        auto const reports = CaptureReports([&] { picture = DrawPicture({&quad}); });
        EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
        float const texel[3] = {200.f, 100.f, 50.f};
        float const tint[3] = {c.color.r, c.color.g, c.color.b};
        float const multiply[3] = {filter.r, filter.g, filter.b};
        float expected[3];
        for (int i = 0; i < 3; ++i)
        {
            float const tinted = texel[i] + (tint[i] * 255.f - texel[i]) * c.color.a;
            expected[i] = tinted + (tinted * multiply[i] - tinted) * filter.a;
        }
        ExpectNear(picture.At(4, 4), expected[0], expected[1], expected[2]);
    }
}

TEST_F(DrawingTest, AQuadWithoutTextureReportsAndStillDrawsItsChildren)
{
    UISimpleTextureComponent quad(Absolute(F(0.f, 0.f), F(20.f, 20.f)), nullptr, false, false);
    UIRectangle child(Absolute(F(2.f, 2.f), F(4.f, 4.f)), ColorRGBAf(0x0000FFFFu));
    quad.AddComponent_AssertNotContained(&child);
    Picture picture;
    auto const reports = CaptureReports([&] { picture = DrawPicture({&quad}); });
    ExpectReports(reports, {Expect("Fatal", TextureFile, "FTexture != nullptr")});
    EXPECT_EQ(picture.Pixel(3, 3), Blue);
    EXPECT_EQ(picture.Pixel(10, 10), Clear);
}
} // namespace UITests
