// CPU time per frame of the render loop (queues, controllers, clear, layers,
// swap and event poll) with the piano panel on screen, 20 keys lit and the
// glow's 32 slots open, against the same loop with an empty UI, in one run.
// 1600 x 900 window over the 2560 x 1440 UI space.
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"
#include "app/Sources/Render/PianoScreen/UIPianoController.h"
#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
using namespace Global;

class BenchRenderer : public ARenderer
{
public:
    bool Frame() { return Render(); }

protected:
    void VirtualInit() override
    {
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        FontManager::GetInstance()->Init("common/Fonts");
        WindowProperties properties;
        properties.title = "Clavina piano panel benchmark";
        properties.width = 1600;
        properties.height = 900;
        properties.fullscreen = false;
        FOpenglManager->InitWindow(properties);
        BoundingBox const space(float2(0.f, 0.f), float2(2560.f, 1440.f));
        FOpenglManager->GetWindow()->SetBBoxForCursorPos(space);
        UI::gPixelRatio = 900.f / 1440.f;
        FUIManager->Init(2, 5, space);
    }

    void VirtualStop() override { FOpenglManager->CloseWindow(); }
};

class NoQuit : public IListener
{
public:
    void Call() override {}
};

void RunFrames(benchmark::State& parState, bool parWithPanel)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        auto renderer = std::make_unique<BenchRenderer>();
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        {
            scopedptr<UI::UIPianoController> panel;
            if (parWithPanel)
            {
                UI::UIFrameProperties frame;
                frame.FAbsolutePosition = float2(330.f, 1200.f);
                frame.FHorizontalFitToContent = true;
                frame.FVerticalFitToContent = true;
                panel = TRACKED_NEW UI::UIPianoController(renderer->GetUIManager(), frame);
                renderer->GetUIManager()->AddComponent(2, panel.Get());
                // Slide-in and glow fade over (about 1 s of frames).
                auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!panel->HasStopped() && std::chrono::steady_clock::now() < end)
                    renderer->Frame();
                // 32 note ons fill the glow's slots; 12 of the keys are let go
                // on the keyboard alone, so 20 stay lit.
                for (uint8_t i = 0; i < 32; ++i)
                    panel->PlayNote(static_cast<uint8_t>(20 + i * 2), 0.7f, static_cast<Music::NoteLabel::Type>(i % 4));
                for (uint8_t i = 0; i < 12; ++i)
                    panel->GetPianoComponent()->StopNote(static_cast<uint8_t>(20 + i * 2));
            }
            renderer->Frame(); // places and builds everything once
            for (auto _ : parState)
                benchmark::DoNotOptimize(renderer->Frame());
            panel = nullptr;
        }
        renderer->Stop();
    }
    Singleton<ThreadManager>::DeleteInstance();
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    RunFrames(parState, false);
}
void BM_FramePianoPanel(benchmark::State& parState)
{
    RunFrames(parState, true);
}

BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePianoPanel)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
