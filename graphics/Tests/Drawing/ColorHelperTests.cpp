// Colour values: packed forms, HSL conversion, blending and the more opaque of two.
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Tests/Drawing/Reports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Global;
using DrawingTests::CaptureReports;
using DrawingTests::Summary;
using testing::ElementsAre;

namespace
{
// On a mismatch it prints both colours as ints, since unsigned char channels would otherwise print
// as characters.
testing::AssertionResult SameColor(ColorRGBAu const& parActual, ColorRGBAu const& parExpected)
{
    if (parActual.r == parExpected.r && parActual.g == parExpected.g && parActual.b == parExpected.b &&
        parActual.a == parExpected.a)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << int(parActual.r) << ", " << int(parActual.g) << ", "
                                       << int(parActual.b) << ", " << int(parActual.a) << ") instead of ("
                                       << int(parExpected.r) << ", " << int(parExpected.g) << ", " << int(parExpected.b)
                                       << ", " << int(parExpected.a) << ")";
}
} // namespace

TEST(ColorHelper, PackedIntegersReadFromTheMostSignificantByte)
{
    // The highest byte becomes r and the lowest becomes a.
    ColorRGBAu const bytes(0x11223344u);
    EXPECT_TRUE(SameColor(bytes, [] {
        ColorRGBAu c;
        c.r = 0x11;
        c.g = 0x22;
        c.b = 0x33;
        c.a = 0x44;
        return c;
    }()));

    // Each byte is divided by 255, so 0xFF gives exactly 1 and an alpha byte of 136 gives 136/255.
    ColorRGBAf const white(0xFFFFFF88u);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.g, 1.0f);
    EXPECT_EQ(white.b, 1.0f);
    EXPECT_FLOAT_EQ(white.a, 136.0f / 255.0f);

    // The top byte of an RGB colour is ignored and the bottom byte is blue.
    ColorRGBf const rgb(0xAA0000FFu);
    EXPECT_EQ(rgb.r, 0.0f);
    EXPECT_EQ(rgb.g, 0.0f);
    EXPECT_EQ(rgb.b, 1.0f);

    ColorRGBAf const withAlpha(ColorRGBf(0.1f, 0.2f, 0.3f), 0.4f);
    EXPECT_EQ(withAlpha.r, 0.1f);
    EXPECT_EQ(withAlpha.a, 0.4f);

    // The bytes of a raw array map in order to r, g, b and a, matching the packed integer
    // 0x01020304. A default colour equals packed zero.
    unsigned char const raw[4] = {1, 2, 3, 4};
    EXPECT_TRUE(SameColor(ColorRGBAu(MyVector<unsigned char, 4u>(raw)), ColorRGBAu(0x01020304u)));
    EXPECT_TRUE(SameColor(ColorRGBAu(), ColorRGBAu(0u)));
}

TEST(ColorHelper, HSLtoRGB)
{
    struct Case
    {
        unsigned short hue;
        float saturation;
        float lightness;
        float r, g, b;
    };
    // The cases agree with chroma C=(1-|2l-1|)s and m=l-C/2. For hue 165, s 1 and l 0.6: C=0.8 and
    // m=0.2. 165/60 mod 2 = 0.75 gives X=0.8*(1-|0.75-1|)=0.6, so the result is (m, C+m, X+m) =
    // (0.2, 1, 0.8).
    Case const cases[] = {
        {0, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f},
        {165, 1.0f, 0.6f, 0.2f, 1.0f, 0.8f},
        {270, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f},
        // 360 and above fall out of the six sextants: grey (m, m, m).
        {360, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f},
        {360, 0.5f, 0.6f, 0.4f, 0.4f, 0.4f},
        {400, 0.0f, 0.3f, 0.3f, 0.3f, 0.3f},
    };
    for (Case const& c : cases)
    {
        ColorRGBf const rgb = Color::HSLtoRGB(ColorHSL(c.hue, c.saturation, c.lightness));
        EXPECT_NEAR(rgb.r, c.r, 1e-5f) << "hue " << c.hue;
        EXPECT_NEAR(rgb.g, c.g, 1e-5f) << "hue " << c.hue;
        EXPECT_NEAR(rgb.b, c.b, 1e-5f) << "hue " << c.hue;
    }
}

TEST(ColorHelper, RGBtoHSLIsReportedAndGivesZero)
{
    // The result starts non-zero, so the zero checks show that the call overwrote every field.
    ColorHSL result(1, 1.0f, 1.0f);
    auto const reports = CaptureReports([&] { result = Color::RGBtoHSL(ColorRGBf(1.0f, 0.0f, 0.0f)); });
    EXPECT_THAT(Summary(reports), ElementsAre("Error false: Not Implemented."));
    EXPECT_THAT(reports.at(0).file, testing::MatchesRegex("Sources/ColorHelper\\.cpp"));
    EXPECT_EQ(result.hue, 0);
    EXPECT_EQ(result.saturation, 0.0f);
    EXPECT_EQ(result.lightness, 0.0f);
}

TEST(ColorHelper, BlendUsesShiftsNotDivisions)
{
    struct Case
    {
        unsigned int dst;
        unsigned int src;
        unsigned int expected;
    };
    // Each product is shifted by 8 on its own. For a red source at alpha 128 over opaque blue:
    // r=(255*128)>>8=127, b=(255*127)>>8=126, and a=128+((255*127)>>8)=254. A source at alpha 255
    // over white gives r=(255*255)>>8=254, not 255.
    Case const cases[] = {
        {0xFFFFFFFFu, 0xFF0000FFu, 0xFE0000FFu},
        {0xFFFFFFFFu, 0x00000080u, 0x7E7E7EFEu},
        {0x0000FFFFu, 0xFF000080u, 0x7F007EFEu},
        // A transparent destination takes the source as it is, whatever its alpha.
        {0x12345600u, 0xABCDEF01u, 0xABCDEF01u},
        {0x12345600u, 0xABCDEF00u, 0xABCDEF00u},
        // A transparent source leaves the destination as it is.
        {0x123456FFu, 0xABCDEF00u, 0x123456FFu},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(SameColor(Color::Blend(ColorRGBAu(c.dst), ColorRGBAu(c.src)), ColorRGBAu(c.expected)))
            << std::hex << c.src << " over " << c.dst;
}

TEST(ColorHelper, MaxKeepsTheMoreOpaqueAndTheFirstOnATie)
{
    // Only the alpha bytes are compared: 0x10 against 0x80. The last two calls show that on equal
    // alpha the first argument wins, whatever the colour.
    ColorRGBAu const faint(0xFF000010u);
    ColorRGBAu const strong(0x00FF0080u);
    ColorRGBAu const strongToo(0x0000FF80u);
    EXPECT_TRUE(SameColor(Color::Max(faint, strong), strong));
    EXPECT_TRUE(SameColor(Color::Max(strong, faint), strong));
    EXPECT_TRUE(SameColor(Color::Max(strong, strongToo), strong));
    EXPECT_TRUE(SameColor(Color::Max(strongToo, strong), strongToo));
}
