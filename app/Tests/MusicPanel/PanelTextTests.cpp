// The timer and speed labels of the music panel.
#include "app/Sources/Render/PianoScreen/MusicPanelTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MusicPanelTests
{
using namespace Global::UI;

// (time as the player sends it, duration) -> label. Negative times are shown
// one second further from zero.
TEST(MusicPanelTexts, TimerLabel)
{
    struct Case
    {
        float time;
        float duration;
        wchar_t const* label;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    for (Case c : {Case{0.0f, 0.0f, L"00:00 / 00:00"}, Case{75.9f, 200.2f, L"01:15 / 03:20"},
                   Case{-0.5f, 200.2f, L"-00:01 / 03:20"}, Case{-3.0f, 10.0f, L"-00:04 / 00:10"},
                   Case{-2.5f, 10.0f, L"-00:03 / 00:10"}, Case{59.99f, 60.0f, L"00:59 / 01:00"},
                   Case{6000.0f, 6059.5f, L"100:00 / 100:59"}, Case{36000.0f, 0.0f, L"600:00 / 00:00"},
                   Case{nan, nan, L"00:00 / 00:00"}})
    {
        EXPECT_EQ(TimerText(TimerLabelTime(c.time), c.duration), c.label) << c.time;
    }
}

TEST(MusicPanelTexts, SpeedLabel)
{
    struct Case
    {
        float speed;
        wchar_t const* label;
    };
    for (Case c : {Case{1.0f, L""}, Case{2.0f, L"x2"}, Case{0.5f, L"x0.5"}, Case{0.25f, L"x0.25"},
                   Case{1.0001f, L"x1.0001"}, Case{0.125f, L"x0.125"}, Case{16.0f, L"x16"}})
    {
        EXPECT_EQ(SpeedText(c.speed), c.label) << c.speed;
    }
}
} // namespace MusicPanelTests
