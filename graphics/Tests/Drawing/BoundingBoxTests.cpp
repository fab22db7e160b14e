// Bounding boxes: containment and the mapping onto window pixels.
#include "graphics/Sources/BoundingBox.h"

#include <gtest/gtest.h>

#include <cmath> // for std::nanf

using namespace Global;

namespace
{
// Sets UI::gPixelRatio for one test and puts the initial ratio back.
class PixelRatio
{
public:
    // Sets the global ratio for this object's lifetime; the destructor always writes 1.0f back
    // rather than the earlier value, so later tests in the process see the initial ratio of 1.
    explicit PixelRatio(float parRatio) { UI::gPixelRatio = parRatio; }
    ~PixelRatio() { UI::gPixelRatio = 1.0f; }
};

// Compares position and then size, component by component, within EXPECT_FLOAT_EQ's few-ULP
// tolerance, so ratio products such as 1/0.625 need not be exact.
void ExpectBox(BoundingBox const& parBox, float parX, float parY, float parW, float parH)
{
    EXPECT_FLOAT_EQ(parBox.GetPosition()[0], parX);
    EXPECT_FLOAT_EQ(parBox.GetPosition()[1], parY);
    EXPECT_FLOAT_EQ(parBox.GetSize()[0], parW);
    EXPECT_FLOAT_EQ(parBox.GetSize()[1], parH);
}
} // namespace

TEST(BoundingBox, ContainsItsEdgesAndNothingBeyond)
{
    BoundingBox const box(float2(10.0f, 20.0f), float2(30.0f, 40.0f));
    struct Case
    {
        float x, y;
        bool inside;
    };
    // Both edges count as inside: x runs 10 to 10+30=40 and y runs 20 to 20+40=60. A step of 0.01
    // past any edge is outside, and a NaN coordinate fails every comparison, so it is outside too.
    Case const cases[] = {
        {10.0f, 20.0f, true},          {40.0f, 60.0f, true},          {40.0f, 20.0f, true},   {25.0f, 35.0f, true},
        {9.99f, 30.0f, false},         {25.0f, 60.01f, false},        {40.01f, 30.0f, false}, {25.0f, 19.99f, false},
        {std::nanf(""), 30.0f, false}, {25.0f, std::nanf(""), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(box.IsPositionInBox(float2(c.x, c.y)), c.inside) << c.x << ", " << c.y;

    // A box of zero size contains only its own corner point.
    BoundingBox const point(float2(5.0f, 5.0f), float2(0.0f, 0.0f));
    EXPECT_TRUE(point.IsPositionInBox(float2(5.0f, 5.0f)));
    EXPECT_FALSE(point.IsPositionInBox(float2(5.0f, 5.001f)));
}

TEST(BoundingBox, DefaultCopyAndSetters)
{
    BoundingBox box;
    ExpectBox(box, 0.0f, 0.0f, 0.0f, 0.0f);
    box.SetPosition(float2(1.0f, 2.0f));
    box.SetSize(float2(3.0f, 4.0f));
    // Size() hands back a writable component, so the width becomes 5 and the copy below carries
    // it.
    box.Size().x() = 5.0f;
    BoundingBox copy(box);
    ExpectBox(copy, 1.0f, 2.0f, 5.0f, 4.0f);
    BoundingBox assigned;
    assigned = copy;
    ExpectBox(assigned, 1.0f, 2.0f, 5.0f, 4.0f);
}

TEST(BoundingBox, GridAlignRoundsEachComponentOnItsOwn)
{
    // Each value is rounded half away from zero on its own: 0.5 to 1, -0.5 to -1, 1.5 to 2, and
    // 2.49 to 2. The size is not recomputed from rounded corners.
    BoundingBox const box(float2(0.5f, -0.5f), float2(1.5f, 2.49f));
    ExpectBox(box.GridAlign(), 1.0f, -1.0f, 2.0f, 2.0f);
    // The box itself is unchanged.
    ExpectBox(box, 0.5f, -0.5f, 1.5f, 2.49f);
}

TEST(BoundingBox, PixelCoordsAndPixelAlignAtTheWindowRatio)
{
    PixelRatio const ratio(0.625f);
    ExpectBox(BoundingBox(float2(0.0f, 0.0f), float2(2560.0f, 1440.0f)).PixelCoords(), 0.0f, 0.0f, 1600.0f, 900.0f);

    BoundingBox const small(float2(1.0f, 1.0f), float2(3.0f, 0.0f));
    // PixelCoords scales by 0.625 and rounds: 1 gives 0.625, rounded to 1, and 3 gives 1.875,
    // rounded to 2. PixelAlign then divides those pixels back by the ratio: 1/0.625=1.6 and
    // 2/0.625=3.2.
    ExpectBox(small.PixelCoords(), 1.0f, 1.0f, 2.0f, 0.0f);
    ExpectBox(small.PixelAlign(), 1.6f, 1.6f, 3.2f, 0.0f);
}

TEST(BoundingBox, AtTheInitialRatioPixelAlignIsGridAlign)
{
    BoundingBox const box(float2(0.5f, -0.5f), float2(1.5f, 2.49f));
    ExpectBox(box.PixelAlign(), 1.0f, -1.0f, 2.0f, 2.0f);
    ExpectBox(box.PixelCoords(), 1.0f, -1.0f, 2.0f, 2.0f);
}
