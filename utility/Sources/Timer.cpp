// Microsecond stopwatch over the time of day.
#include "utility/Sources/Timer.h"

namespace Global
{
namespace
{
    // Every Now() call reads this; while it is null, timers use gettimeofday.
    Timer::Clock gClock = nullptr;

    timeval Now()
    {
        if (gClock != nullptr)
            return gClock();
        timeval now;
        gettimeofday(&now, nullptr);
        return now;
    }
} // namespace

void Timer::SetClock(Clock parClock)
{
    gClock = parClock;
}

Timer::Timer()
    : FStart(Now())
{
}

Timer::~Timer() = default;

void Timer::Reset()
{
    FStart = Now();
}

void Timer::Reset(unsigned long long parMicroseconds)
{
    // This borrows like subtraction by hand: 10 s 200000 µs minus 1500000 µs gives 9 s and -300000
    // µs, then 8 s 700000 µs, so tv_usec stays within 0 to 999999.
    FStart = Now();
    FStart.tv_sec -= static_cast<time_t>(parMicroseconds / 1000000ull);
    int microseconds = static_cast<int>(FStart.tv_usec) - static_cast<int>(parMicroseconds % 1000000ull);
    if (microseconds < 0)
    {
        FStart.tv_sec -= 1;
        microseconds += 1000000;
    }
    FStart.tv_usec = microseconds;
}

timeval Timer::DiffInTimeval() const
{
    timeval const now = Now();
    timeval diff;
    diff.tv_sec = now.tv_sec - FStart.tv_sec;
    // This uses the same borrow and relies on both tv_usec values lying in 0 to 999999: 5 s 100000
    // minus 3 s 900000 gives 2 s and -800000, then 1 s 200000.
    int microseconds = static_cast<int>(now.tv_usec) - static_cast<int>(FStart.tv_usec);
    if (microseconds < 0)
    {
        diff.tv_sec -= 1;
        microseconds += 1000000;
    }
    diff.tv_usec = microseconds;
    return diff;
}

unsigned long long Timer::DiffInUsec() const
{
    timeval const diff = DiffInTimeval();
    return static_cast<unsigned long long>(diff.tv_sec) * 1000000ull + static_cast<unsigned long long>(diff.tv_usec);
}

float Timer::DiffInMilliSec() const
{
    // The result goes through the float difference, so unlike DiffInUsec it rounds; past about
    // 16.7 million ms it no longer holds whole milliseconds exactly.
    return timediffms(FStart, Now());
}

float Timer::DiffInSec() const
{
    return timediffms(FStart, Now()) / 1000.0f;
}
} // namespace Global
