// The player reads the music view's size in beats on the update thread
// while the wheel changes it on the render thread: no data race, and the
// reader only ever sees sizes that were set, ending with the last one.
#include "MusicViewFixture.h"

#include "app/Sources/Render/PianoScreen/UIMusicComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace MusicPanelTests
{
TEST_F(MusicViewTest, SizeInBeatsReadFromAnotherThread)
{
    UI::UIFrameProperties frame;
    frame.FAbsolutePosition = float2(0.0f, 0.0f);
    frame.FAbsoluteSize = float2(800.0f, 600.0f);
    UI::UIMusicComponent view(frame, 6.0f);
    BoundingBox const main = Box(0, 0, 800, 600);
    view.OnDraw(UI::UIRenderContext{&main});

    std::set<float> written{6.0f};
    float size = 6.0f;
    for (int i = 0; i < 20; ++i)
    {
        size *= 1.1f;
        written.insert(size);
    }

    std::atomic<bool> done(false);
    std::set<float> seen;
    std::thread reader([&] {
        while (!done.load())
            seen.insert(view.GetSizeInBeats());
        seen.insert(view.GetSizeInBeats());
    });
    for (int round = 0; round < 200; ++round)
    {
        for (int i = 0; i < 20; ++i)
        {
            ScrollEvent up{float2(10.0f, 10.0f), float2(0.0f, 1.0f), false};
            view.OnScrollEvent(up);
        }
        view.SetSizeInBeats(6.0f);
    }
    view.SetSizeInBeats(size);
    done.store(true);
    reader.join();

    EXPECT_EQ(view.GetSizeInBeats(), size);
    EXPECT_TRUE(seen.count(size) == 1);
    for (float value : seen)
        EXPECT_TRUE(written.count(value) == 1) << value;
}
} // namespace MusicPanelTests
