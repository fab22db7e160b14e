// One textured quad drawn as a four-vertex triangle strip.
#include "graphics/Sources/SimpleTextureVAO.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    // Strip order: the triangles (0, 1, 2) and (2, 1, 3) cover the box.
    constexpr unsigned int indices[4] = {0u, 1u, 2u, 3u};

    // The whole texture over the quad, v = 1 at the first corner's edge: the
    // texture's first row is the picture's bottom row.
    constexpr float uvs[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};

    // Corners (x, y), (x + w, y), (x, y + h), (x + w, y + h).
    void Positions(BoundingBox const& parBox, float (&parout)[8])
    {
        float const x = parBox.GetPosition()[0];
        float const y = parBox.GetPosition()[1];
        float const w = parBox.GetSize()[0];
        float const h = parBox.GetSize()[1];
        float const corners[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
        for (int i = 0; i < 8; ++i)
            parout[i] = corners[i];
    }
} // namespace

SimpleTextureVAO::SimpleTextureVAO(unsigned int parProgramID, BoundingBox const& parBBox)
    : VAO(parProgramID, 1)
    , FEBO(0)
    , FPositionVBO(0)
    , FUVVBO(0)
    , FBBox(parBBox)
{
    InitVAO();
}

SimpleTextureVAO::~SimpleTextureVAO() {}

void SimpleTextureVAO::VirtualInitVAO()
{
    float positions[8];
    Positions(FBBox, positions);

    Bind();
    FEBO = LoadEBO(sizeof(indices), indices, GL_STATIC_DRAW);
    FPositionVBO = LoadVBO(sizeof(positions), positions, GL_FLOAT, 0, "position", 2, GL_DYNAMIC_DRAW);
    FUVVBO = LoadVBO(sizeof(uvs), uvs, GL_FLOAT, 1, "uv", 2, GL_STATIC_DRAW);
}

void SimpleTextureVAO::Render() const
{
    Bind();
    glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, nullptr);
}

void SimpleTextureVAO::SetBBox(BoundingBox const& parBBox)
{
    FBBox = parBBox;
    float positions[8];
    Positions(FBBox, positions);

    Bind();
    UpdateBufferData(GL_ARRAY_BUFFER, FPositionVBO, sizeof(positions), positions);
}
} // namespace Global
