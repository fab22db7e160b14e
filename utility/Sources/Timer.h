// Microsecond stopwatch over the time of day, the difference of two times of
// day (gettimeofday.h) and the terminal key test (getch.h).
//
// Wall clock: when the system clock steps back, elapsed times wrap. Each timer
// is used by the thread that owns it.
#pragma once

#include <sys/time.h>

#include "utility/Sources/getch.h"
#include "utility/Sources/gettimeofday.h"

namespace Global
{
class Timer
{
public:
    // Where every timer reads the time of day. Tests install a clock of their
    // own to drive timers and animations without sleeping; null restores the
    // system clock. Set it only while no other thread reads timers.
    using Clock = timeval (*)();
    static void SetClock(Clock parClock);

    Timer();
    ~Timer();

    // Starts again from now.
    void Reset();
    // Starts again from now minus the amount, so that the timer reads it as
    // already elapsed.
    void Reset(unsigned long long parMicroseconds);

    unsigned long long DiffInUsec() const;
    timeval DiffInTimeval() const;
    float DiffInMilliSec() const;
    float DiffInSec() const;

private:
    timeval FStart; // microseconds always 0 to 999999
};
} // namespace Global
