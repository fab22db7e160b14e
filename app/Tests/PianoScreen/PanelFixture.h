// The render-thread world the piano panel's parts need, under a hidden window
// with a 4.1 core context: thread registry (this thread renders), the render
// and update queues, input manager, vertex-array and shader-program managers
// with the "common" and "clavina" folders of the source tree, and a UI
// manager over the 2560 x 1440 UI space at the 1600 x 900 window's ratio.
// Timers and animations run on the test's clock unless the test runs in real
// time.
#pragma once

#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/Inputs/InputManager.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/VAOManager.h"
#include "graphics/Tests/Drawing/GLContext.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Sources/Timer.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace PianoScreenTest
{
// Microseconds since the epoch of the tests' clock, moved on by the tests.
inline unsigned long long gTestNow = 1'000'000'000'000ull;

inline timeval TestNow()
{
    timeval now;
    now.tv_sec = static_cast<time_t>(gTestNow / 1000000ull);
    now.tv_usec = static_cast<suseconds_t>(gTestNow % 1000000ull);
    return now;
}

class PanelTest : public DrawingTests::GLTest
{
protected:
    static constexpr int Width = 1600;
    static constexpr int Height = 900;

    void SetUp() override
    {
        GLTest::SetUp();
        using namespace Global;
        if (!RunsInRealTime())
            Timer::SetClock(&TestNow);
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        SynchronisationManagerToUpdate::CreateInstance();
        InputManager::CreateInstance();
        InputManager::GetInstance()->SetLayerNb(2);
        VAOManager::CreateInstance();
        ShaderProgramManager::CreateInstance();
        FOldGlobalPath = gGlobalPath;
        gGlobalPath = std::string(CLAVINA_SOURCE_DIR) + "/resources";
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        FOldPixelRatio = UI::gPixelRatio;
        UI::gPixelRatio = 0.625f;
        FUIManager = TRACKED_NEW UI::UIManager();
        FUIManager->Init(UILayer::BackgroundLayers, UILayer::ForegroundLayers,
                         BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // The test's components must be gone by now.
    void TearDown() override
    {
        using namespace Global;
        FUIManager = nullptr;
        UI::gPixelRatio = FOldPixelRatio;
        gGlobalPath = FOldGlobalPath;
        ShaderProgramManager::DeleteInstance();
        VAOManager::DeleteInstance();
        Singleton<InputManager>::DeleteInstance();
        // Items the test posted and did not run are dropped with their queues.
        SynchronisationManagerToUpdate::DeleteInstance();
        PrioritySynchronisationManagerToRender::DeleteInstance();
        SynchronisationManagerToRender::DeleteInstance();
        ThreadManager::DeleteInstance();
        Timer::SetClock(nullptr);
    }

    // Tests that play real sound keep the system clock; the others drive the
    // timers and animations from the test's clock.
    virtual bool RunsInRealTime() const { return false; }

    // Moves the test's clock on.
    static void Advance(unsigned long long parMicroseconds) { gTestNow += parMicroseconds; }

    // One pass of the update queue, run by a thread registered as the update
    // thread (as the next update step would).
    static void RunUpdatePass()
    {
        using namespace Global;
        std::thread update([] {
            ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
            SynchronisationManagerToUpdate::GetInstance()->ExecuteAll();
            ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
        });
        update.join();
    }

    static void RunRenderPass() { Global::SynchronisationManagerToRender::GetInstance()->ExecuteAll(); }

    // Calls parStep until parDone holds, for at most five seconds; false when
    // it never did. On the test's clock each step comes one 60th of a second
    // after the previous one, whatever the machine's speed; in real time the
    // steps sleep 5 ms between them.
    bool Until(std::function<bool()> const& parDone, std::function<void()> const& parStep) const
    {
        constexpr unsigned long long FrameMicroseconds = 16667;
        constexpr unsigned long long Limit = 5000000;
        auto const end = std::chrono::steady_clock::now() + std::chrono::microseconds(Limit);
        for (unsigned long long elapsed = 0; !parDone(); elapsed += FrameMicroseconds)
        {
            if (RunsInRealTime())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                parStep();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            else
            {
                if (elapsed > Limit)
                    return false;
                Advance(FrameMicroseconds);
                parStep();
            }
        }
        return true;
    }

    // Draws the UI's foreground layers into a fresh opaque black frame and
    // reads it back, top row first.
    std::vector<unsigned char> DrawFrame()
    {
        DrawingTests::Target target(Width, Height);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        FUIManager->DrawBackground();
        FUIManager->DrawForeground();
        return target.ReadTopDown();
    }

    struct Rgb
    {
        int r, g, b;
    };

    static Rgb At(std::vector<unsigned char> const& parPicture, float parX, float parY)
    {
        std::size_t const at = (std::size_t(parY) * Width + std::size_t(parX)) * 4;
        return {parPicture[at], parPicture[at + 1], parPicture[at + 2]};
    }

    Global::scopedptr<Global::UI::UIManager> FUIManager;

private:
    std::string FOldGlobalPath;
    float FOldPixelRatio = 1.f;
};
} // namespace PianoScreenTest
