// Axis-aligned boxes and their mapping onto window pixels.
#include "graphics/Sources/BoundingBox.h"

#include <cmath> // for roundf

namespace Global
{
namespace UI
{
    // At 1.0 PixelAlign gives the same box as GridAlign, and PixelCoords stays in UI units.
    float gPixelRatio = 1.0f;
}

namespace
{
    // Applies parRound to the four components of parBox.
    template <typename Rounding>
    BoundingBox MapComponents(BoundingBox const& parBox, Rounding parRound)
    {
        // The four values are read from parBox before the new box is built, and the same rounding
        // is applied to each.
        float2 const& position = parBox.GetPosition();
        float2 const& size = parBox.GetSize();
        return BoundingBox(float2(parRound(position[0]), parRound(position[1])),
                           float2(parRound(size[0]), parRound(size[1])));
    }
} // namespace

BoundingBox::BoundingBox()
    : FPosition(0.0f, 0.0f)
    , FSize(0.0f, 0.0f)
{
}

BoundingBox::BoundingBox(float2 const& parPosition, float2 const& parSize)
    : FPosition(parPosition)
    , FSize(parSize)
{
}

BoundingBox::BoundingBox(BoundingBox const& parBox)
    : FPosition(parBox.FPosition)
    , FSize(parBox.FSize)
{
}

BoundingBox& BoundingBox::operator=(BoundingBox const& parBox)
{
    FPosition = parBox.FPosition;
    FSize = parBox.FSize;
    return *this;
}

void BoundingBox::SetPosition(float2 const& parPosition)
{
    FPosition = parPosition;
}

void BoundingBox::SetSize(float2 const& parSize)
{
    FSize = parSize;
}

bool BoundingBox::IsPositionInBox(float2 const& parPoint) const
{
    // A negative width or height leaves no point inside.
    return FPosition[0] <= parPoint[0] && parPoint[0] <= FPosition[0] + FSize[0] && FPosition[1] <= parPoint[1] &&
           parPoint[1] <= FPosition[1] + FSize[1];
}

BoundingBox BoundingBox::GridAlign() const
{
    return MapComponents(*this, [](float parValue) { return roundf(parValue); });
}

BoundingBox BoundingBox::PixelAlign() const
{
    // Read once, so all four components use the same ratio.
    float const ratio = UI::gPixelRatio;
    // At ratio 0.625, 10.3 becomes 6.4375 pixels, rounds to 6 and maps back to 9.6 UI units.
    return MapComponents(*this, [ratio](float parValue) { return roundf(parValue * ratio) / ratio; });
}

BoundingBox BoundingBox::PixelCoords() const
{
    float const ratio = UI::gPixelRatio;
    // At ratio 0.625, 10.3 gives 6; the result is no longer in UI units.
    return MapComponents(*this, [ratio](float parValue) { return roundf(parValue * ratio); });
}
} // namespace Global
