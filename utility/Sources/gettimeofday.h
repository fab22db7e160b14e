// Difference of two times of day.
#pragma once

#include <sys/time.h>

// Milliseconds from parStart to parEnd (negative when parEnd comes first),
// in single precision.
float timediffms(timeval parStart, timeval parEnd);
