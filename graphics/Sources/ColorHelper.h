// Colour value types and the conversions between them.
//
// ColorRGBAu holds the bytes of the text renderer's RGBA bitmaps, where
// Color::Blend and Color::Max combine a glyph with the pixel already there;
// ColorRGBAf and ColorRGBf carry float colours to vertex buffers and shader
// uniforms; ColorHSL describes the colours of the kinds of notes and is turned
// into RGB by Color::HSLtoRGB. No field is clamped: values outside 0..1 pass
// through.
#pragma once

#include "utility/Sources/MyVector.h"

namespace Global
{
// Red, green, blue and alpha bytes, in this order in memory.
struct ColorRGBAu
{
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;

    ColorRGBAu();
    // Packed 0xRRGGBBAA: the most significant byte is red.
    ColorRGBAu(unsigned int parPacked);
    // Elements 0 to 3 are r, g, b, a.
    ColorRGBAu(MyVector<unsigned char, 4u> const& parVector);
    ColorRGBAu(ColorRGBAu const& parColor) = default;
    ColorRGBAu& operator=(ColorRGBAu const& parColor) = default;
};

// Red, green and blue as floats, nominally 0 to 1.
struct ColorRGBf
{
    float r;
    float g;
    float b;

    ColorRGBf();
    // Packed 0xRRGGBB, each byte divided by 255; bits 24 to 31 are ignored.
    ColorRGBf(unsigned int parPacked);
    ColorRGBf(float parR, float parG, float parB);
};

// Red, green, blue and alpha as floats, nominally 0 to 1.
struct ColorRGBAf
{
    float r;
    float g;
    float b;
    float a;

    ColorRGBAf();
    // Packed 0xRRGGBBAA, each byte divided by 255 (0xFF gives exactly 1).
    ColorRGBAf(unsigned int parPacked);
    ColorRGBAf(ColorRGBf parColor, float parAlpha);
    ColorRGBAf(ColorRGBAf const& parColor) = default;
    ColorRGBAf& operator=(ColorRGBAf const& parColor) = default;
};

// Hue in degrees (0 to 359), saturation and lightness nominally 0 to 1.
struct ColorHSL
{
    unsigned short hue;
    float saturation;
    float lightness;

    ColorHSL();
    // Stores the three values unchanged; tests nothing.
    ColorHSL(unsigned short parHue, float parSaturation, float parLightness);
};

namespace Color
{
    // Standard hue/saturation/lightness to RGB conversion in single precision.
    // A hue of 360 or more gives the grey (m, m, m), not the colour of hue 0.
    ColorRGBf HSLtoRGB(ColorHSL const& parColor);

    // Not available: reports and returns ColorHSL().
    ColorHSL RGBtoHSL(ColorRGBf const& parColor);

    // parSrc laid over parDst in 8-bit integer arithmetic. The divisions
    // by 255 are shifts (by 8 and 16 bits), so 255 over anything gives 254:
    // the text bitmaps are made that way and must stay bit-identical.
    ColorRGBAu Blend(ColorRGBAu const& parDst, ColorRGBAu const& parSrc);

    // The more opaque of the two; on equal alpha the first one.
    ColorRGBAu Max(ColorRGBAu const& parFirst, ColorRGBAu const& parSecond);
} // namespace Color
} // namespace Global
