// Colour value types and the conversions between them.
#include "graphics/Sources/ColorHelper.h"

#include "utility/Sources/Assert.h"

#include <cmath> // for std::fmod, std::fabs

namespace Global
{
ColorRGBAu::ColorRGBAu()
    : r(0)
    , g(0)
    , b(0)
    , a(0)
{
}

// 0x11223344 gives r 0x11, g 0x22, b 0x33 and a 0x44.
ColorRGBAu::ColorRGBAu(unsigned int parPacked)
    : r(static_cast<unsigned char>((parPacked >> 24) & 0xFFu))
    , g(static_cast<unsigned char>((parPacked >> 16) & 0xFFu))
    , b(static_cast<unsigned char>((parPacked >> 8) & 0xFFu))
    , a(static_cast<unsigned char>(parPacked & 0xFFu))
{
}

ColorRGBAu::ColorRGBAu(MyVector<unsigned char, 4u> const& parVector)
    : r(parVector[0])
    , g(parVector[1])
    , b(parVector[2])
    , a(parVector[3])
{
}

ColorRGBAf::ColorRGBAf()
    : r(0.0f)
    , g(0.0f)
    , b(0.0f)
    , a(0.0f)
{
}

// 0x80 gives 128 / 255, about 0.502.
ColorRGBAf::ColorRGBAf(unsigned int parPacked)
    : r(static_cast<float>((parPacked >> 24) & 0xFFu) / 255.0f)
    , g(static_cast<float>((parPacked >> 16) & 0xFFu) / 255.0f)
    , b(static_cast<float>((parPacked >> 8) & 0xFFu) / 255.0f)
    , a(static_cast<float>(parPacked & 0xFFu) / 255.0f)
{
}

ColorRGBAf::ColorRGBAf(ColorRGBf parColor, float parAlpha)
    : r(parColor.r)
    , g(parColor.g)
    , b(parColor.b)
    , a(parAlpha)
{
}

ColorRGBf::ColorRGBf()
    : r(0.0f)
    , g(0.0f)
    , b(0.0f)
{
}

// 0xFF00FF00 gives (0, 1, 0): the top byte is masked off.
ColorRGBf::ColorRGBf(unsigned int parPacked)
    : r(static_cast<float>((parPacked >> 16) & 0xFFu) / 255.0f)
    , g(static_cast<float>((parPacked >> 8) & 0xFFu) / 255.0f)
    , b(static_cast<float>(parPacked & 0xFFu) / 255.0f)
{
}

ColorRGBf::ColorRGBf(float parR, float parG, float parB)
    : r(parR)
    , g(parG)
    , b(parB)
{
}

ColorHSL::ColorHSL()
    : hue(0)
    , saturation(0.0f)
    , lightness(0.0f)
{
}

ColorHSL::ColorHSL(unsigned short parHue, float parSaturation, float parLightness)
    : hue(parHue)
    , saturation(parSaturation)
    , lightness(parLightness)
{
}

namespace Color
{
    ColorRGBf HSLtoRGB(ColorHSL const& parColor)
    {
        // Hue 120, saturation 1, lightness 0.5: chroma 1, sextant 2, second 1 × (1 − |0 − 1|) = 0
        // and offset 0, so the third branch gives pure green (0, 1, 0).
        float const chroma = (1.0f - std::fabs(2.0f * parColor.lightness - 1.0f)) * parColor.saturation;
        float const sextant = static_cast<float>(parColor.hue) / 60.0f;
        float const second = chroma * (1.0f - std::fabs(std::fmod(sextant, 2.0f) - 1.0f));
        float const offset = parColor.lightness - chroma / 2.0f;

        ColorRGBf result(0.0f, 0.0f, 0.0f);
        if (sextant < 1.0f)
            result = ColorRGBf(chroma, second, 0.0f);
        else if (sextant < 2.0f)
            result = ColorRGBf(second, chroma, 0.0f);
        else if (sextant < 3.0f)
            result = ColorRGBf(0.0f, chroma, second);
        else if (sextant < 4.0f)
            result = ColorRGBf(0.0f, second, chroma);
        else if (sextant < 5.0f)
            result = ColorRGBf(second, 0.0f, chroma);
        else if (sextant < 6.0f)
            result = ColorRGBf(chroma, 0.0f, second);

        result.r += offset;
        result.g += offset;
        result.b += offset;
        return result;
    }

    ColorHSL RGBtoHSL(ColorRGBf const& /*parColor*/)
    {
        // Reports an Error whatever the colour and gives hue 0, saturation 0, lightness 0.
        ASSERT_ERROR(false, "Not Implemented.");
        return ColorHSL();
    }

    namespace
    {
        // One colour channel of Blend: products in 32-bit unsigned, logical shifts.
        unsigned char BlendChannel(unsigned int parDst, unsigned int parDstAlpha, unsigned int parSrc,
                                   unsigned int parSrcAlpha)
        {
            // The destination term carries two alphas and divides by 65536; its largest product,
            // 255 cubed, fits in 32 bits. Channel 200 at alpha 255 under a source of 100 at alpha
            // 128 gives 98 + 50 = 148.
            unsigned int const src = (parSrc * parSrcAlpha) >> 8;
            unsigned int const dst = (parDst * parDstAlpha * (255u - parSrcAlpha)) >> 16;
            return static_cast<unsigned char>(src + dst);
        }
    } // namespace

    ColorRGBAu Blend(ColorRGBAu const& parDst, ColorRGBAu const& parSrc)
    {
        // A fully transparent destination returns the source as it is, colour bytes included. This
        // test comes first, so two transparent colours give parSrc.
        if (parDst.a == 0)
            return parSrc;
        if (parSrc.a == 0)
            return parDst;

        ColorRGBAu result;
        result.r = BlendChannel(parDst.r, parDst.a, parSrc.r, parSrc.a);
        result.g = BlendChannel(parDst.g, parDst.a, parSrc.g, parSrc.a);
        result.b = BlendChannel(parDst.b, parDst.a, parSrc.b, parSrc.a);
        // Destination alpha 255 under source alpha 128 gives 128 + (255 × 127 >> 8) = 128 + 126 =
        // 254.
        result.a = static_cast<unsigned char>(parSrc.a + ((parDst.a * (255u - parSrc.a)) >> 8));
        return result;
    }

    ColorRGBAu Max(ColorRGBAu const& parFirst, ColorRGBAu const& parSecond)
    {
        // The strict comparison keeps parFirst on a tie; the colour bytes play no part.
        return parFirst.a < parSecond.a ? parSecond : parFirst;
    }
} // namespace Color
} // namespace Global
