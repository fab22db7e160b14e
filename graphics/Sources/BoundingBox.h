// Axis-aligned boxes (position and size) and their mapping onto window pixels.
//
// UI boxes are in UI units with y growing downwards: the position is the
// top-left corner. UI::gPixelRatio converts UI units to window pixels.
#pragma once

#include "utility/Sources/MyVector.h"

namespace Global
{
namespace UI
{
    // Window pixels per UI unit: 1.0 until the application sets it (0.625 for
    // the 1600 x 900 window, window height / 1440 after a fullscreen switch).
    // Written on the render thread only; read at each use.
    extern float gPixelRatio;
} // namespace UI

class BoundingBox
{
public:
    // Position (0, 0), size (0, 0).
    BoundingBox();
    BoundingBox(float2 const& parPosition, float2 const& parSize);
    BoundingBox(BoundingBox const& parBox);
    BoundingBox& operator=(BoundingBox const& parBox);
    ~BoundingBox() = default;

    float2 const& GetPosition() const { return FPosition; }
    float2 const& GetSize() const { return FSize; }
    float2& Position() { return FPosition; }
    float2& Size() { return FSize; }
    void SetPosition(float2 const& parPosition);
    void SetSize(float2 const& parSize);

    // All four edges belong to the box; a NaN coordinate is never inside.
    bool IsPositionInBox(float2 const& parPoint) const;

    // Each component rounded on its own (halves away from zero), so the far
    // edge is round(x) + round(w), not round(x + w).
    BoundingBox GridAlign() const;
    // Each component snapped to whole window pixels, still in UI units.
    BoundingBox PixelAlign() const;
    // Each component converted to whole window pixels.
    BoundingBox PixelCoords() const;

private:
    float2 FPosition;
    float2 FSize;
};
} // namespace Global
