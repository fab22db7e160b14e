// Keeps a polling loop's steps on a fixed grid of due times.
//
// The loop reads one stopwatch (microseconds since the loop started) at every
// test and asks whether a step is due. Each step moves the grid on by one
// period from the time the last step was due, not from the time it was
// noticed, so polling delays do not add up: a late step is made up by the
// next ones coming sooner, and the average rate is exactly one step per
// period. The period is given at every test, so a new one applies from the
// last due time on.
//
// A step found due more than the catch-up bound after its due time does not
// start a burst of make-up steps: it runs, and the grid restarts from now.
// Times are compared modulo 2^64, so a stopwatch that read a time of day that
// stepped backwards gives a huge lateness: the step runs at once and the grid
// restarts from the new time.
//
// Plain data, used by the thread that runs the loop.
#pragma once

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

    // When the last step taken was due (where the grid restarted after a
    // stall); the start time before any step.
    unsigned long long LastDueUsec() const { return FLastDueUsec; }

private:
    unsigned long long FLastDueUsec;
    // Largest lateness that later steps make up.
    unsigned long long FCatchUpUsec;
};
} // namespace Global
