// One textured quad: four vertices drawn as a triangle strip, the texture
// spanning the whole quad.
//
// Attributes: "position" at location 0 (vec2), "uv" at 1 (vec2). v is 1 along
// the edge at y (the top in UI space) and 0 along the edge at y + h, because
// textures hold their bottom row first. Render thread only.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/VAO.h"

namespace Global
{
class SimpleTextureVAO : public VAO, public virtual SmartPointer
{
public:
    SimpleTextureVAO(unsigned int parProgramID, BoundingBox const& parBBox);
    virtual ~SimpleTextureVAO();

    // The caller makes the program current, sets its uniforms and binds the texture first.
    void Render() const override;

    // Rewrites "position" only.
    void SetBBox(BoundingBox const& parBBox);

protected:
    void VirtualInitVAO() override;

private:
    unsigned int FEBO;
    unsigned int FPositionVBO;
    unsigned int FUVVBO;
    BoundingBox FBBox;
};
} // namespace Global
