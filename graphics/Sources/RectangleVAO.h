// One solid rectangle: four vertices drawn as a triangle strip, with a colour
// and each corner's offset from the first corner.
//
// Attributes: "position" at location 0 (vec2), "color" at 1 (vec4), "coords"
// at 2 (vec2). Setters rewrite only the buffers that depend on the change.
// Render thread only.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/VAO.h"

namespace Global
{
class RectangleVAO : public VAO, public virtual SmartPointer
{
public:
    // parBBox in the units the program expects (window pixels for the UI).
    RectangleVAO(unsigned int parProgramID, BoundingBox const& parBBox, ColorRGBAf const& parColor);
    virtual ~RectangleVAO();

    void Render() const override;

    void SetBBox(BoundingBox const& parBBox);
    void SetPosition(MyVector<float, 2u> const& parPosition);
    void SetSize(MyVector<float, 2u> const& parSize);
    void SetColor(ColorRGBAf const& parColor);

protected:
    void VirtualInitVAO() override;

private:
    // Rewrites "position" and "coords" from FBBox.
    void UpdatePositions() const;

    unsigned int FEBO;
    unsigned int FPositionVBO;
    unsigned int FColorVBO;
    unsigned int FCoordsVBO;
    BoundingBox FBBox;
    ColorRGBAf FColor;
};
} // namespace Global
