#include "graphics/Sources/LoopPacer.h"

#include <limits>

namespace Global
{
LoopPacer::LoopPacer(unsigned long long parNowUsec, unsigned long long parCatchUpUsec)
    : FLastDueUsec(parNowUsec)
    , FCatchUpUsec(parCatchUpUsec)
{
}

bool LoopPacer::TakeStep(unsigned long long parNowUsec, unsigned long long parPeriodUsec)
{
    if (parPeriodUsec == std::numeric_limits<unsigned long long>::max())
        return false;
    // Unsigned: after a backwards step of the clock this reads as a count
    // near 2^64, above any real period.
    unsigned long long const sinceLastDue = parNowUsec - FLastDueUsec;
    if (sinceLastDue < parPeriodUsec)
        return false;
    unsigned long long const lateness = sinceLastDue - parPeriodUsec;
    if (lateness > FCatchUpUsec)
        FLastDueUsec = parNowUsec;
    else
        FLastDueUsec += parPeriodUsec;
    return true;
}
} // namespace Global
