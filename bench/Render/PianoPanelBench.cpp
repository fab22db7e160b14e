// CPU time per frame of the render loop (queues, controllers, clear, layers,
// swap and event poll) with the piano panel on screen, 20 keys lit and the
// glow's 32 slots open, against the same loop with an empty UI, in one run.
// 1600 x 900 window over the 2560 x 1440 UI space.
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"
#include "app/Sources/Render/PianoScreen/UIPianoController.h"
#include "bench/Common/FrameBenchSupport.h"

#include <chrono>

namespace
{
using namespace Global;
using namespace FrameBenchSupport;

WindowSetup const kSetup{"Clavina piano panel benchmark", true, true, false};

void RunFrames(benchmark::State& parState)
{
    WithRenderer(kSetup, [&](BenchRenderer& parRenderer) {
        UI::UIFrameProperties frame;
        frame.FAbsolutePosition = float2(330.f, 1200.f);
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        scopedptr<UI::UIPianoController> panel = TRACKED_NEW UI::UIPianoController(parRenderer.GetUIManager(), frame);
        parRenderer.GetUIManager()->AddComponent(2, panel.Get());
        // Slide-in and glow fade over (about 1 s of frames).
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!panel->HasStopped() && std::chrono::steady_clock::now() < end)
            parRenderer.Frame();
        // 32 note ons fill the glow's slots; 12 of the keys are let go on the
        // keyboard alone, so 20 stay lit.
        for (uint8_t i = 0; i < 32; ++i)
            panel->PlayNote(static_cast<uint8_t>(20 + i * 2), 0.7f, static_cast<Music::NoteLabel::Type>(i % 4));
        for (uint8_t i = 0; i < 12; ++i)
            panel->GetPianoComponent()->StopNote(static_cast<uint8_t>(20 + i * 2));
        TimeFrames(parState, parRenderer);
        panel = nullptr;
    });
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    TimeEmptyFrames(parState, kSetup);
}
void BM_FramePianoPanel(benchmark::State& parState)
{
    RunFrames(parState);
}

BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePianoPanel)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
