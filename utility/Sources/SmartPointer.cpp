// The counted base: counts and their checks.
#include "utility/Sources/SmartPointer.h"

#include "utility/Sources/Assert.h"

namespace Global
{
SmartPointer::SmartPointer()
    : FRefNb(0)
    , FScopedNb(0)
    , FSafeNb(0)
{
}

// Delegating to the default constructor starts all three counts at zero instead of copying the
// source's.
SmartPointer::SmartPointer(SmartPointer const&)
    : SmartPointer()
{
}

SmartPointer::~SmartPointer()
{
    ASSERT_ERROR(FRefNb == 0);
    ASSERT_ERROR(FScopedNb == 0);
    ASSERT_ERROR(FSafeNb == 0);
}

SmartPointer& SmartPointer::operator=(SmartPointer const&)
{
    return *this;
}

void SmartPointer::AddRef() const
{
    FRefNb.fetch_add(1);
}

void SmartPointer::AddScopedRef() const
{
    // The increment runs even after the report, so a second owner leaves 2, and each later
    // RemoveScopedRef reports as well, since it expects exactly 1.
    ASSERT_ERROR(FScopedNb == 0);
    FScopedNb.fetch_add(1);
}

void SmartPointer::AddSafeRef() const
{
    FSafeNb.fetch_add(1);
}

void SmartPointer::RemoveRef() const
{
    DecrementRef();
}

unsigned int SmartPointer::DecrementRef() const
{
    ASSERT_ERROR(FRefNb > 0);
    // fetch_sub returns the value before subtracting, so an answer of 1 means this call left 0.
    return FRefNb.fetch_sub(1);
}

void SmartPointer::RemoveScopedRef() const
{
    ASSERT_ERROR(FScopedNb == 1);
    FScopedNb.fetch_sub(1);
}

void SmartPointer::RemoveSafeRef() const
{
    ASSERT_ERROR(FSafeNb > 0);
    FSafeNb.fetch_sub(1);
}

bool SmartPointer::HasRef() const
{
    return FRefNb != 0;
}

bool SmartPointer::HasScopedRef() const
{
    return FScopedNb != 0;
}

void SmartPointer::ReportSecondOwner() const
{
    // Only reached for a holding owning pointer, whose object's owner count is at least 1, so this
    // check fails and reports.
    ASSERT_ERROR(FScopedNb == 0);
}
} // namespace Global
