/*
 * Implements the pacer's due-time arithmetic on unsigned microsecond counts, where wrap-around is
 * relied on, and the sleeper's wait, which either calls a process-wide replacement function or
 * waits on a condition variable that Wake signals.
 */
#include "graphics/Sources/LoopPacer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace Global
{
namespace
{
    constexpr unsigned long long kNever = std::numeric_limits<unsigned long long>::max();

    // Shared by every LoopSleeper; null selects the condition-variable wait.
    LoopSleeper::Sleep gSleep = nullptr;
} // namespace

LoopPacer::LoopPacer(unsigned long long parNowUsec, unsigned long long parCatchUpUsec)
    : FLastDueUsec(parNowUsec)
    , FCatchUpUsec(parCatchUpUsec)
{
}

bool LoopPacer::TakeStep(unsigned long long parNowUsec, unsigned long long parPeriodUsec)
{
    if (UsecUntilDue(parNowUsec, parPeriodUsec) != 0)
        return false;
    // Unsigned: after a backwards step of the clock this reads as a count
    // near 2^64, above any real period.
    unsigned long long const lateness = parNowUsec - FLastDueUsec - parPeriodUsec;
    // Example: last due 1000, period 100, now 1150 gives a lateness of 50; with a bound of 100 the
    // grid moves to 1100, so the next step is due at 1200, only 50 later; with a bound of 20 it
    // restarts at 1150 and the next step is due at 1250.
    if (lateness > FCatchUpUsec)
        FLastDueUsec = parNowUsec;
    else
        FLastDueUsec += parPeriodUsec;
    return true;
}

unsigned long long LoopPacer::UsecUntilDue(unsigned long long parNowUsec, unsigned long long parPeriodUsec) const
{
    if (parPeriodUsec == kNever)
        return kNever;
    unsigned long long const sinceLastDue = parNowUsec - FLastDueUsec;
    return sinceLastDue < parPeriodUsec ? parPeriodUsec - sinceLastDue : 0;
}

LoopSleeper::LoopSleeper(unsigned long long parLongestUsec)
    : FLongestUsec(parLongestUsec)
{
}

void LoopSleeper::SetSleep(Sleep parSleep)
{
    gSleep = parSleep;
}

void LoopSleeper::SleepFor(unsigned long long parUsec)
{
    if (parUsec == 0)
        return;
    unsigned long long const usec = std::min(parUsec, FLongestUsec);
    std::unique_lock<std::mutex> lock(FMutex);
    if (!FWoken)
    {
        if (gSleep != nullptr)
        {
            // Unlocked so that the replacement can call Wake on this same sleeper without
            // deadlocking.
            lock.unlock();
            gSleep(usec);
            lock.lock();
        }
        else
        {
            FWakeUp.wait_for(lock, std::chrono::microseconds(usec), [this] { return FWoken; });
        }
    }
    FWoken = false;
}

void LoopSleeper::Wake()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FWoken = true;
    }
    FWakeUp.notify_one();
}
} // namespace Global
