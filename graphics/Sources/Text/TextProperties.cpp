/*
 * Constructors of the font, border and advanced text records; each sets its members straight from
 * its arguments or from another record, with nothing computed.
 */
#include "graphics/Sources/Text/TextProperties.h"

namespace Global
{
// An empty font: no Font observed, size 0, read as scaled.
FontProperties::FontProperties()
    : font(nullptr)
    , size(0)
    , sizeType(FontSize::Scaled)
{
}

FontProperties::FontProperties(Font* parFont, std::uint32_t parSize, FontSize::Type parSizeType)
    : font(parFont)
    , size(parSize)
    , sizeType(parSizeType)
{
}

FontProperties::FontProperties(FontProperties const& parOther)
    : font(parOther.font)
    , size(parOther.size)
    , sizeType(parOther.sizeType)
{
}

FontProperties& FontProperties::operator=(FontProperties const& parOther)
{
    font = parOther.font;
    size = parOther.size;
    sizeType = parOther.sizeType;
    return *this;
}

BorderProperties::BorderProperties()
    : size(0)
    , color()
{
}

BorderProperties::BorderProperties(std::int64_t parSize, ColorRGBAu const& parColor)
    : size(parSize)
    , color(parColor)
{
}

// The single font, colour and border each become a one-entry run list at index 0, so each covers
// the whole text.
AdvancedTextProperties::AdvancedTextProperties(TextProperties const& parProperties)
    : FText(parProperties.FText)
    , FKerning(parProperties.FKerning)
    , FUseLineHeight(parProperties.FUseLineHeight)
    , FFonts{{parProperties.FFont, 0u}}
    , FColors{{parProperties.FColor, 0u}}
    , FBorders{{parProperties.FBorder, 0u}}
{
}
} // namespace Global
