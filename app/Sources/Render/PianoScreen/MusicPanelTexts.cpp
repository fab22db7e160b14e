// The timer and speed labels of the music panel.
#include "app/Sources/Render/PianoScreen/MusicPanelTexts.h"

#include <cmath>   // for std::fabs, std::isfinite, std::trunc
#include <cstdio>  // for swprintf
#include <sstream> // for std::wostringstream

namespace Global
{
namespace UI
{
    namespace
    {
        // Beyond any piece's length; keeps the conversions to integers defined.
        constexpr float LongestTime = 1.0e9f;
    } // namespace

    float TimerLabelTime(float parSeconds)
    {
        return parSeconds < 0.0f ? parSeconds - 1.0f : parSeconds;
    }

    std::wstring FormatTime(float parSeconds)
    {
        float const magnitude = std::isfinite(parSeconds) ? std::fmin(std::fabs(parSeconds), LongestTime) : 0.0f;
        unsigned long const minutes = static_cast<unsigned long>(std::trunc(magnitude / 60.0f));
        unsigned long const seconds = static_cast<unsigned long>(std::trunc(magnitude)) % 60ul;
        wchar_t text[32];
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%ls%02lu:%02lu", parSeconds < 0.0f ? L"-" : L"", minutes,
                      seconds);
        return text;
    }

    std::wstring TimerText(float parTime, float parDuration)
    {
        return FormatTime(parTime) + L" / " + FormatTime(parDuration);
    }

    std::wstring SpeedText(float parSpeed)
    {
        if (parSpeed == 1.0f)
            return std::wstring();
        std::wostringstream text;
        text << L"x" << parSpeed;
        return text.str();
    }
} // namespace UI
} // namespace Global
