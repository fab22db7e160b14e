// Colour value types and the conversions between them.
#include "graphics/Sources/ColorHelper.h"

#include <cmath> // for std::fmod, std::fabs

namespace Global
{
	ColorRGBf::ColorRGBf()
		: r(0.0f), g(0.0f), b(0.0f)
	{
	}

	ColorRGBf::ColorRGBf(unsigned int parPacked)
		: r(static_cast<float>((parPacked >> 16) & 0xFFu) / 255.0f),
		  g(static_cast<float>((parPacked >> 8) & 0xFFu) / 255.0f),
		  b(static_cast<float>(parPacked & 0xFFu) / 255.0f)
	{
	}

	ColorRGBf::ColorRGBf(float parR, float parG, float parB)
		: r(parR), g(parG), b(parB)
	{
	}

	ColorHSL::ColorHSL()
		: hue(0), saturation(0.0f), lightness(0.0f)
	{
	}

	ColorHSL::ColorHSL(unsigned short parHue, float parSaturation, float parLightness)
		: hue(parHue), saturation(parSaturation), lightness(parLightness)
	{
	}

	namespace Color
	{
		ColorRGBf HSLtoRGB(ColorHSL const& parColor)
		{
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
	}
}
