// The texts of the music panel's two labels: the timer ("01:15 / 03:20") and
// the playback speed ("x2", empty at the normal speed).
#pragma once

#include <string>

namespace Global
{
namespace UI
{
    // The time the timer label shows for a play time in seconds: negative
    // times (the lead-in) are shown one second further from zero, so that
    // the count-down reads -00:01 until the piece starts.
    float TimerLabelTime(float parSeconds);
    // "mm:ss", with a leading "-" below 0; the minutes take as many digits as
    // they need (100:00). A value that is not finite reads 00:00.
    std::wstring FormatTime(float parSeconds);
    // The time, " / ", then the duration.
    std::wstring TimerText(float parTime, float parDuration);
    // Empty at exactly 1, otherwise "x" and the speed as a wide stream writes
    // a float by default (x2, x0.5, x0.25).
    std::wstring SpeedText(float parSpeed);
} // namespace UI
} // namespace Global
