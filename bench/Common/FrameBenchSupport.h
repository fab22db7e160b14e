// What the frame benchmarks share: a renderer driven frame by frame on this
// thread, in a 1600 x 900 window over the 2560 x 1440 UI space (two input
// layers, five UI layers), and the timed loop of frames. Needs a display (run
// under scripts/test_env.sh).
#pragma once

#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace FrameBenchSupport
{
using namespace Global;

// What a benchmark's window needs beyond the common shaders.
struct WindowSetup
{
    char const* title = "Clavina frame benchmark";
    bool clavinaShaders = false; // the program's own shaders, beside the common ones
    bool fonts = false;
    bool cursors = false; // the arrow and text-beam cursors the widgets ask for
};

class BenchRenderer : public ARenderer
{
public:
    explicit BenchRenderer(WindowSetup const& parSetup)
        : FSetup(parSetup)
    {
    }

    bool Frame() { return Render(); }
    WindowManager* GetWindow() const { return FOpenglManager->GetWindow(); }

protected:
    void VirtualInit() override
    {
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        if (FSetup.clavinaShaders)
            ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        if (FSetup.fonts)
            FontManager::GetInstance()->Init("common/Fonts");
        WindowProperties properties;
        properties.title = FSetup.title;
        properties.width = 1600;
        properties.height = 900;
        properties.fullscreen = false;
        FOpenglManager->InitWindow(properties);
        BoundingBox const space(float2(0.f, 0.f), float2(2560.f, 1440.f));
        FOpenglManager->GetWindow()->SetBBoxForCursorPos(space);
        if (FSetup.cursors)
        {
            FOpenglManager->GetWindow()->LoadCursor(GLFW_ARROW_CURSOR);
            FOpenglManager->GetWindow()->LoadCursor(GLFW_IBEAM_CURSOR);
        }
        UI::gPixelRatio = 900.f / 1440.f;
        FUIManager->Init(2, 5, space);
    }

    void VirtualStop() override
    {
        if (FSetup.cursors)
        {
            FOpenglManager->GetWindow()->UnloadCursor(GLFW_ARROW_CURSOR);
            FOpenglManager->GetWindow()->UnloadCursor(GLFW_IBEAM_CURSOR);
        }
        FOpenglManager->CloseWindow();
    }

private:
    WindowSetup const FSetup;
};

class NoQuit : public IListener
{
public:
    void Call() override {}
};

// Runs parBody with a renderer on this thread, as the program's main thread;
// what parBody builds is gone before the window closes.
template <typename Body>
void WithRenderer(WindowSetup const& parSetup, Body const& parBody)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        auto renderer = std::make_unique<BenchRenderer>(parSetup);
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        parBody(*renderer);
        renderer->Stop();
    }
    Singleton<ThreadManager>::DeleteInstance();
}

// One untimed frame that places, builds and lays out everything, then one
// frame per iteration.
inline void TimeFrames(benchmark::State& parState, BenchRenderer& parRenderer)
{
    parRenderer.Frame();
    for (auto _ : parState)
        benchmark::DoNotOptimize(parRenderer.Frame());
}

// The loop with nothing on screen: what every other frame is compared with.
inline void TimeEmptyFrames(benchmark::State& parState, WindowSetup const& parSetup)
{
    WithRenderer(parSetup, [&](BenchRenderer& parRenderer) { TimeFrames(parState, parRenderer); });
}
} // namespace FrameBenchSupport
