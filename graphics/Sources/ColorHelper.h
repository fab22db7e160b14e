// Colour value types and the conversions between them.
//
// ColorRGBf carries float colours to vertex buffers and shader uniforms;
// ColorHSL describes the colours of the kinds of notes and is turned into RGB
// by Color::HSLtoRGB. No field is clamped: values outside 0..1 pass through.
#pragma once

namespace Global
{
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
	}
}
