// Keeps a loop's steps on a fixed grid of due times, and lets it wait for the
// next one without holding a core.
//
// The loop reads one stopwatch (microseconds since the loop started) at every
// test and asks whether a step is due. Each step moves the grid on by one
// period from the time the last step was due, not from the time it was
// noticed, so waking delays do not add up: a late step is made up by the
// next ones coming sooner, and the average rate is exactly one step per
// period. The period is given at every test, so a new one applies from the
// last due time on.
//
// A step found due more than the catch-up bound after its due time does not
// start a burst of make-up steps: it runs, and the grid restarts from now. A
// bound of 0 makes up nothing: any late step restarts the grid, so two steps
// never start less than one period apart.
// Times are compared modulo 2^64, so a stopwatch that read a time of day that
// stepped backwards gives a huge lateness: the step runs at once and the grid
// restarts from the new time.
//
// Between tests the loop sleeps on a LoopSleeper for UsecUntilDue.
//
// LoopPacer is plain data, used by the thread that runs the loop.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Global
{
class LoopPacer
{
public:
    // The grid starts at parNowUsec: the first step is due one period later.
    LoopPacer(unsigned long long parNowUsec, unsigned long long parCatchUpUsec);

    // True when a step is due at parNowUsec; the step is then taken and the
    // grid moves on. A period of 0 makes every test a step; the largest count
    // holds the steps back until a shorter period is given.
    bool TakeStep(unsigned long long parNowUsec, unsigned long long parPeriodUsec);

    // Microseconds from parNowUsec until the next step is due: 0 when one is
    // due already, the largest count while the period holds the steps back.
    unsigned long long UsecUntilDue(unsigned long long parNowUsec, unsigned long long parPeriodUsec) const;

    // When the last step taken was due (where the grid restarted after a
    // stall); the start time before any step.
    unsigned long long LastDueUsec() const { return FLastDueUsec; }

private:
    unsigned long long FLastDueUsec;
    // Largest lateness that later steps make up.
    unsigned long long FCatchUpUsec;
};

// Where a loop waits for its next due time. A wait ends when its time is up,
// after the longest wait at most (the loop then tests its state again, which
// keeps a very long period from hiding a change), or as soon as another
// thread calls Wake(). A Wake() made while the loop was not waiting ends its
// next wait at once, so a quit set just before the loop goes to sleep is not
// slept through.
class LoopSleeper
{
public:
    // The loops' longest wait.
    static constexpr unsigned long long LongestSleepUsec = 100000;

    // Waits are cut to parLongestUsec microseconds.
    explicit LoopSleeper(unsigned long long parLongestUsec = LongestSleepUsec);

    // Tests replace the real wait with one of their own (that moves a
    // scripted clock on, see Timer::SetClock); null restores the real wait.
    // Set it only while no loop runs. The function is called without the
    // sleeper's lock held, so it may wake the sleeper.
    using Sleep = void (*)(unsigned long long parUsec);
    static void SetSleep(Sleep parSleep);

    // The loop's thread: waits up to parUsec microseconds (none for 0).
    void SleepFor(unsigned long long parUsec);
    // Any thread: ends the current or the next wait.
    void Wake();

private:
    unsigned long long const FLongestUsec;
    std::mutex FMutex;
    std::condition_variable FWakeUp;
    bool FWoken = false; // guarded by FMutex
};
} // namespace Global
