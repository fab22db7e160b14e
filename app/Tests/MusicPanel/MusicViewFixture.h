// A render-thread world for the music panel's views: a hidden GL context,
// the thread registry, the render queues, a two-layer input manager, the
// vertex-array and shader-program managers with the "common" and "clavina"
// folders of the source tree, and a fixture piece.
#pragma once

#include "app/Sources/Music/Music.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/Inputs/InputManager.h"
#include "graphics/Tests/Drawing/DrawingFixture.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Timer.h"

#include <sys/time.h>

#include <vector>

namespace MusicPanelTests
{
using namespace Global;

// Microseconds of the tests' clock, which every Timer reads while a fixture
// runs; advanced by hand.
inline unsigned long long gNow = 1'000'000'000ull;

inline timeval FakeNow()
{
    timeval now;
    now.tv_sec = static_cast<time_t>(gNow / 1000000ull);
    now.tv_usec = static_cast<suseconds_t>(gNow % 1000000ull);
    return now;
}

inline void Advance(double parSeconds)
{
    gNow += static_cast<unsigned long long>(parSeconds * 1e6 + 0.5);
}

class MusicViewTest : public DrawingTests::DrawingTest
{
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        InputManager::CreateInstance();
        InputManager::GetInstance()->SetLayerNb(2);
        FOldRatio = UI::gPixelRatio;
        UI::gPixelRatio = 1.0f;
        Timer::SetClock(&FakeNow);
    }

    void TearDown() override
    {
        Timer::SetClock(nullptr);
        UI::gPixelRatio = FOldRatio;
        Singleton<InputManager>::DeleteInstance();
        Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
        Singleton<SynchronisationManagerToRender>::DeleteInstance();
        DrawingTest::TearDown();
    }

private:
    float FOldRatio = 1.0f;
};

inline Music::PlayerNote Note(unsigned char parKey, float parDuration, Music::NoteLabel::Type parLabel,
                              float parVolume = 1.0f)
{
    Music::PlayerNote note;
    note.key = parKey;
    note.volume = parVolume;
    note.duration = parDuration;
    note.label = parLabel;
    return note;
}

inline Music::PlayerState State(float parTime, std::vector<Music::PlayerNote> parNotes)
{
    Music::PlayerState state;
    state.time = parTime;
    state.notes = std::move(parNotes);
    return state;
}

inline BoundingBox Box(float parX, float parY, float parWidth, float parHeight)
{
    return BoundingBox(float2(parX, parY), float2(parWidth, parHeight));
}
} // namespace MusicPanelTests
