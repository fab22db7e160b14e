// Difference of two times of day.
#include "utility/Sources/gettimeofday.h"

float timediffms(timeval parStart, timeval parEnd)
{
    long long const seconds = static_cast<long long>(parEnd.tv_sec) - static_cast<long long>(parStart.tv_sec);
    // Microseconds may be negative and need no borrow, since both terms are summed as
    // milliseconds: 1 s and -300000 µs give 700.
    int const microseconds = static_cast<int>(parEnd.tv_usec) - static_cast<int>(parStart.tv_usec);
    return static_cast<float>(seconds) * 1000.0f + static_cast<float>(microseconds) / 1000.0f;
}
