// Small fixed-size vectors: checked indexing, arithmetic and the unset markers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "FoundationTestSupport.h"
#include "utility/Sources/MyVector.h"

using FoundationTest::ReportsDuring;
using Global::float2;
using Global::MyVector;

namespace
{
// An out-of-range index is reported as Fatal, yet the program goes on and gets the last element:
// position[2] gives &position[1], and constant[7] reads 4.
TEST(MyVector, IndexOutOfRangeIsReportedAndStaysInsideTheVector)
{
    float2 position(1.f, 2.f);
    float2 const constant(3.f, 4.f);
    float* written = nullptr;
    float read = 0.f;
    auto const reports = ReportsDuring([&] {
        written = &position[2];
        read = constant[7];
    });
    ASSERT_EQ(FoundationTest::Summaries(reports),
              (std::vector<std::string>{"Fatal|parId < size", "Fatal|parId < size"}));
    // Different lines show that the const and the non-const operator[] each make their own check.
    EXPECT_NE(reports[0].line, reports[1].line); // one check per form
    EXPECT_EQ(reports[0].message, "");
    EXPECT_EQ(written, &position[1]);
    EXPECT_EQ(read, 4.f);

    // The vector is filled from the four bytes of the literal; bytes[4] is out of range and falls
    // back to the last byte, 0x44.
    MyVector<unsigned char, 4> const bytes(reinterpret_cast<unsigned char const*>("\x11\x22\x33\x44"));
    unsigned char last = 0;
    EXPECT_EQ(ReportsDuring([&] { last = bytes[4]; }).size(), 1u);
    EXPECT_EQ(last, 0x44);
    EXPECT_EQ(bytes[0], 0x11);
}

TEST(MyVector, ArithmeticIsComponentWise)
{
    struct
    {
        char const* name;
        float2 result;
        float x;
        float y;
    } const cases[] = {
        {"sum", float2(1.f, 2.f) + float2(0.5f, -4.f), 1.5f, -2.f},
        {"difference", float2(1.f, 2.f) - float2(0.5f, -4.f), 0.5f, 6.f},
        {"product", float2(3.f, 4.f) * float2(2.f, 0.5f), 6.f, 2.f},
        {"scaled", float2(3.f, -4.f) * 0.5f, 1.5f, -2.f},
        {"divided", float2(3.f, -4.f) / 2.f, 1.5f, -2.f},
        {"divided by zero", float2(1.f, 2.f) / 0.f, INFINITY, INFINITY},
    };
    // Each case is checked one component at a time. Dividing (1, 2) by 0 gives +infinity in both,
    // since both are positive.
    for (auto const& arithmetic : cases)
    {
        EXPECT_EQ(arithmetic.result.x(), arithmetic.x) << arithmetic.name;
        EXPECT_EQ(arithmetic.result.y(), arithmetic.y) << arithmetic.name;
    }
    // 0/0 gives NaN, not infinity, in each component.
    float2 const nan = float2(0.f, 0.f) / 0.f;
    EXPECT_TRUE(std::isnan(nan.x()) && std::isnan(nan.y()));

    float2 moved(1.5f, 2.f);
    // A vector of int can be added to a float vector; (1.5, 2) plus (3, -4) gives (4.5, -2).
    moved += MyVector<int, 2>(3, -4);
    EXPECT_EQ(moved.x(), 4.5f);
    EXPECT_EQ(moved.y(), -2.f);
    MyVector<int, 2> offset(1, 2);
    offset += MyVector<int, 2>(-3, 5);
    // Only != is used for the comparison: (1, 2) plus (-3, 5) is (-2, 7).
    EXPECT_FALSE((offset != MyVector<int, 2>(-2, 7)));

    MyVector<float, 3> const colour = MyVector<float, 3>(0.25f, 0.5f, 1.f) * 2.f + MyVector<float, 3>(1.f, 1.f, 1.f);
    EXPECT_EQ(colour[0], 1.5f);
    EXPECT_EQ(colour[2], 3.f);
}

TEST(MyVector, InequalityFollowsFloatRules)
{
    float2 const withNan(NAN, 1.f);
    // NaN is unequal to itself, so a vector that holds one is unequal to itself too.
    EXPECT_TRUE(withNan != withNan);
    // 0 and -0 compare equal as floats, so these vectors are not unequal.
    EXPECT_FALSE(float2(0.f, 1.f) != float2(-0.f, 1.f));
    EXPECT_TRUE(float2(0.f, 1.f) != float2(0.f, 2.f));
}

TEST(MyVector, UnsetMarkers)
{
    float const invalid = Global::InvalidFloat();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &invalid, sizeof(bits));
    // The marker's bits are 0x7F7FFFFF, the largest finite float, as the next line checks by
    // value; it is not a NaN, so it compares equal to itself.
    EXPECT_EQ(bits, 0x7F7FFFFFu);
    EXPECT_EQ(invalid, 3.40282347e+38f);

    EXPECT_FALSE(Global::InvalidFloat2() != Global::InvalidFloat2());
    EXPECT_TRUE(Global::InvalidFloat2() != float2(Global::InvalidFloat(), 0.f));
    // Both calls return the same object, a single shared one, not a new copy.
    EXPECT_EQ(&Global::InvalidFloat2(), &Global::InvalidFloat2());
    EXPECT_EQ(Global::InvalidFloat3()[2], invalid);
}

TEST(MyVector, LayoutIsThePlainArray)
{
    // No padding and no extra members: a float2 is exactly two floats.
    static_assert(sizeof(float2) == 2 * sizeof(float));
    static_assert(sizeof(MyVector<unsigned char, 4>) == 4);
    // Trivially copyable, so a vector can be copied byte by byte, like the plain array that data()
    // exposes.
    static_assert(std::is_trivially_copyable_v<float2>);
    float2 const size(640.f, 480.f);
    EXPECT_EQ(size.data()[1], 480.f);
}
} // namespace
