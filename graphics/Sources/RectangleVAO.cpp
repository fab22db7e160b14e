// One solid rectangle drawn as a four-vertex triangle strip.
#include "graphics/Sources/RectangleVAO.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    // Strip order: the triangles (0, 1, 2) and (2, 1, 3) cover the box.
    constexpr unsigned int indices[4] = {0u, 1u, 2u, 3u};

    // Corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) of a box at
    // parX, parY of size parW, parH.
    void Corners(float parX, float parY, float parW, float parH, float (&parout)[8])
    {
        float const corners[8] = {parX, parY, parX + parW, parY, parX, parY + parH, parX + parW, parY + parH};
        for (int i = 0; i < 8; ++i)
            parout[i] = corners[i];
    }

    void Positions(BoundingBox const& parBox, float (&parout)[8])
    {
        // With a box at (10, 20) of size (30, 5), this gives 10, 20, 40, 20, 10, 25, 40, 25.
        Corners(parBox.GetPosition()[0], parBox.GetPosition()[1], parBox.GetSize()[0], parBox.GetSize()[1], parout);
    }

    // Each corner's offset from the first corner, in the units of the box.
    void LocalCoords(BoundingBox const& parBox, float (&parout)[8])
    {
        // For that same box, this gives 0, 0, 30, 0, 0, 5, 30, 5, whatever the position, so moving
        // the box leaves these values unchanged.
        Corners(0.0f, 0.0f, parBox.GetSize()[0], parBox.GetSize()[1], parout);
    }

    void Colors(ColorRGBAf const& parColor, float (&parout)[16])
    {
        // The same RGBA value is repeated for all four vertices, which makes the rectangle a
        // single flat colour.
        for (int vertex = 0; vertex < 4; ++vertex)
        {
            parout[vertex * 4 + 0] = parColor.r;
            parout[vertex * 4 + 1] = parColor.g;
            parout[vertex * 4 + 2] = parColor.b;
            parout[vertex * 4 + 3] = parColor.a;
        }
    }
} // namespace

RectangleVAO::RectangleVAO(unsigned int parProgramID, BoundingBox const& parBBox, ColorRGBAf const& parColor)
    : VAO(parProgramID, 1)
    , FEBO(0)
    , FPositionVBO(0)
    , FColorVBO(0)
    , FCoordsVBO(0)
    , FBBox(parBBox)
    , FColor(parColor)
{
    // FBBox and FColor are already set by the initializer list at this point, so the buffers can
    // be built from them.
    InitVAO();
}

RectangleVAO::~RectangleVAO() {}

void RectangleVAO::VirtualInitVAO()
{
    float positions[8];
    Positions(FBBox, positions);
    float colors[16];
    Colors(FColor, colors);
    float coords[8];
    LocalCoords(FBBox, coords);

    // The element buffer binding is stored in the bound vertex array, and Render relies on that
    // when it passes a zero index offset.
    Bind();
    FEBO = LoadEBO(sizeof(indices), indices, GL_STATIC_DRAW);
    // Eight floats at two per vertex and sixteen at four per vertex both give four vertices,
    // matching the four indices.
    FPositionVBO = LoadVBO(sizeof(positions), positions, GL_FLOAT, 0, "position", 2, GL_DYNAMIC_DRAW);
    FColorVBO = LoadVBO(sizeof(colors), colors, GL_FLOAT, 1, "color", 4, GL_DYNAMIC_DRAW);
    FCoordsVBO = LoadVBO(sizeof(coords), coords, GL_FLOAT, 2, "coords", 2, GL_DYNAMIC_DRAW);
}

void RectangleVAO::Render() const
{
    Bind();
    glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, nullptr);
}

void RectangleVAO::SetBBox(BoundingBox const& parBBox)
{
    FBBox = parBBox;
    // Only "position" and "coords" depend on the box, so the colour buffer is left as it is.
    UpdatePositions();
}

void RectangleVAO::SetPosition(MyVector<float, 2u> const& parPosition)
{
    FBBox.SetPosition(parPosition);
    UpdatePositions();
}

void RectangleVAO::SetSize(MyVector<float, 2u> const& parSize)
{
    FBBox.SetSize(parSize);
    UpdatePositions();
}

void RectangleVAO::UpdatePositions() const
{
    float positions[8];
    Positions(FBBox, positions);
    float coords[8];
    LocalCoords(FBBox, coords);

    Bind();
    // Each array is 32 bytes, the same size the buffers were created with in VirtualInitVAO.
    UpdateBufferData(GL_ARRAY_BUFFER, FPositionVBO, sizeof(positions), positions);
    UpdateBufferData(GL_ARRAY_BUFFER, FCoordsVBO, sizeof(coords), coords);
}

void RectangleVAO::SetColor(ColorRGBAf const& parColor)
{
    FColor = parColor;
    float colors[16];
    Colors(FColor, colors);

    Bind();
    // A colour change rewrites only "color"; the position buffers keep their values.
    UpdateBufferData(GL_ARRAY_BUFFER, FColorVBO, sizeof(colors), colors);
}
} // namespace Global
