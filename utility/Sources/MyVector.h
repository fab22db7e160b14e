// Small fixed-size vectors (positions, sizes, pixel margins, colour bytes) and
// the markers of unset float values.
//
// A vector has exactly the layout of its array of components: data() can be
// handed to graphics calls. The default constructor leaves the components
// unset. Indexing out of range is reported and then answers the last
// component, never memory outside the vector.
#pragma once

#include <cfloat> // for FLT_MAX
#include <type_traits>

#include "utility/Sources/Assert.h"

namespace Global
{
template <typename T, unsigned int size>
class MyVector
{
    static_assert(size > 0, "a vector holds at least one component");

public:
    MyVector() {}

    // One value per component, in order.
    template <typename... Args>
    requires(sizeof...(Args) == size && size > 1 && (std::is_convertible_v<Args const&, T> && ...))
        MyVector(Args const&... parValues)
        : FValues{static_cast<T>(parValues)...}
    {
    }

    // The four bytes of a packed colour, in order.
    explicit MyVector(unsigned char const* parBytes) requires(std::is_same_v<T, unsigned char>&& size == 4)
        : FValues{parBytes[0], parBytes[1], parBytes[2], parBytes[3]}
    {
    }

    // Component by component; trivial, so that arrays of vectors can be
    // copied and uploaded as plain memory.
    MyVector(MyVector const& parOther) = default;
    MyVector& operator=(MyVector const& parOther) = default;
    ~MyVector() = default;

    T& operator[](unsigned int parId)
    {
        if (!ASSERT_FATAL(parId < size))
            return FValues[size - 1];
        return FValues[parId];
    }

    T const& operator[](unsigned int parId) const
    {
        if (!ASSERT_FATAL(parId < size))
            return FValues[size - 1];
        return FValues[parId];
    }

    T& x() { return FValues[0]; }

    T const& x() const { return FValues[0]; }

    T& y() requires(size >= 2) { return FValues[1]; }

    T const& y() const requires(size >= 2) { return FValues[1]; }

    T const* data() const { return FValues; }

    MyVector operator+(MyVector const& parOther) const
    {
        MyVector result;
        for (unsigned int i = 0; i < size; ++i)
            result[i] = (*this)[i] + parOther[i];
        return result;
    }

    MyVector operator-(MyVector const& parOther) const
    {
        MyVector result;
        for (unsigned int i = 0; i < size; ++i)
            result[i] = (*this)[i] - parOther[i];
        return result;
    }

    // Component by component, not a dot product.
    MyVector operator*(MyVector const& parOther) const
    {
        MyVector result;
        for (unsigned int i = 0; i < size; ++i)
            result[i] = (*this)[i] * parOther[i];
        return result;
    }

    MyVector operator*(float const& parScalar) const
    {
        MyVector result;
        for (unsigned int i = 0; i < size; ++i)
            result[i] = static_cast<T>((*this)[i] * parScalar);
        return result;
    }

    // Division by zero follows IEEE rules for floats (infinities, NaN).
    MyVector operator/(float const& parScalar) const
    {
        MyVector result;
        for (unsigned int i = 0; i < size; ++i)
            result[i] = static_cast<T>((*this)[i] / parScalar);
        return result;
    }

    // Adds another vector in place, each component converted to T.
    template <typename U>
    MyVector& operator+=(MyVector<U, size> const& parOther)
    {
        for (unsigned int i = 0; i < size; ++i)
            FValues[i] += static_cast<T>(parOther[i]);
        return *this;
    }

    // True when at least one component differs (a NaN always differs). There
    // is no operator==: test equality as !(a != b).
    bool operator!=(MyVector const& parOther) const
    {
        for (unsigned int i = 0; i < size; ++i)
        {
            if ((*this)[i] != parOther[i])
                return true;
        }
        return false;
    }

private:
    T FValues[size];
};

using float2 = MyVector<float, 2>;

// The largest finite float: marks a float as unset.
inline float InvalidFloat()
{
    return FLT_MAX;
}

// A float2 whose components are both InvalidFloat(): marks a vector as unset.
inline float2 const& InvalidFloat2()
{
    static float2 const invalid(InvalidFloat(), InvalidFloat());
    return invalid;
}

inline MyVector<float, 3> const& InvalidFloat3()
{
    static MyVector<float, 3> const invalid(InvalidFloat(), InvalidFloat(), InvalidFloat());
    return invalid;
}
} // namespace Global
