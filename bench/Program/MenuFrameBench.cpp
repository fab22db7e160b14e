// CPU time per frame of the render loop with the main menu loaded, against
// the same renderer with an empty UI: the program's own renderer (window
// 1600 x 900 over the 2560 x 1440 UI space), the menu after its entry
// animations have ended.
#include "app/Sources/Screen/MainMenuScreen.h"
#include "app/Sources/Utility/Updater.h"
#include "bench/Common/FrameBenchSupport.h"
#include "bench/Common/ProgramBenchSupport.h"
#include "graphics/Sources/Screen/ScreenLoader.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
using namespace Global;
using namespace FrameBenchSupport;

// Three loads of the same renderer, so the differences separate the base frame, the lines
// background and the full menu.
enum class Content
{
    Empty,
    BackgroundOnly,
    Menu
};

void RunFrames(benchmark::State& parState, Content parContent)
{
    // Each benchmark calls RunFrames, so paths, the ThreadManager and the renderer are rebuilt per
    // benchmark and torn down at its end.
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    SetCommonPath("common");
    ThreadManager::CreateInstance();
    // Registers this thread as the render thread; the renderer and the menu load below run on it.
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        scopedptr<ProgramRenderer> renderer = TRACKED_NEW ProgramRenderer();
        scopedptr<Updater> updater = TRACKED_NEW Updater();
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        {
            scopedptr<ScreenLoader> loader = TRACKED_NEW ScreenLoader(updater, renderer, 2, quit.Get());
            safeptr<MainMenuScreen> menu = TRACKED_NEW MainMenuScreen(loader);
            // The menu screen is constructed in every case but only loaded for Content::Menu, so
            // the other cases pay just for its construction.
            bool const withMenu = parContent == Content::Menu;
            if (withMenu)
                menu->Load(updater, renderer, ThreadType::Render);
            refptr<UI::LinesBackgroundComponent> background;
            if (parContent == Content::BackgroundOnly)
            {
                UI::UIFrameProperties frame;
                frame.FRelativePosition = float2(0.f, 0.f);
                frame.FRelativeSize = float2(1.f, 1.f);
                background = TRACKED_NEW UI::LinesBackgroundComponent(frame);
                // The background covers the whole UI space (relative position 0, size 1) on layer
                // 0.
                renderer->GetUIManager()->AddComponent(0, background);
            }
            // Past the buttons' entry: the steady menu.
            auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
            // Frames drawn for 900 ms before timing starts, so the menu's entry animations have
            // finished.
            while (std::chrono::steady_clock::now() < end)
                renderer->Frame();
            // Each iteration is exactly one Frame call; DoNotOptimize keeps its close result live.
            for (auto _ : parState)
                benchmark::DoNotOptimize(renderer->Frame());
            // Teardown runs in reverse: unload the menu and drop the background, menu and loader
            // while the renderer is still alive, then Stop it.
            if (withMenu)
                menu->Unload(ThreadType::Render);
            background = nullptr;
            menu = nullptr;
            loader = nullptr;
        }
        renderer->Stop();
        renderer = nullptr;
    }
    // Deleted only after the renderer is gone, so the next benchmark's CreateInstance starts from
    // an empty manager.
    Singleton<ThreadManager>::DeleteInstance();
}

void BM_EmptyFrame(benchmark::State& parState)
{
    RunFrames(parState, Content::Empty);
}
void BM_BackgroundOnlyFrame(benchmark::State& parState)
{
    RunFrames(parState, Content::BackgroundOnly);
}
void BM_MainMenuFrame(benchmark::State& parState)
{
    RunFrames(parState, Content::Menu);
}

// MinTime 2.0 makes each case run at least two seconds of frames after the warm-up.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BackgroundOnlyFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
