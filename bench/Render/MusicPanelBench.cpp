// The music panel's costs in a 1600 x 900 window over the 2560 x 1440 UI
// space: one rebuild of the music view's vertex data for pieces of 1,000,
// 10,000 and 50,000 notes, a frame with one wheel-zoom step over a 10,000-note
// piece, and the CPU time per frame of the whole panel while a piece plays,
// against an empty frame in the same run. Needs a display (run under
// scripts/test_env.sh).
#include "app/Sources/Render/PianoScreen/UIMusicController.h"
#include "app/Sources/Render/PianoScreen/UIMusicVAO.h"
#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Global;

class BenchRenderer : public ARenderer
{
public:
    bool Frame() { return Render(); }
    WindowManager* Window() const { return FOpenglManager->GetWindow(); }

protected:
    void VirtualInit() override
    {
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        FontManager::GetInstance()->Init("common/Fonts");
        WindowProperties properties;
        properties.title = "Clavina music panel benchmark";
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

// parNotes notes in chords of 4, a chord every quarter of a second at 120 bpm,
// spread over the keyboard, with every label and volume.
std::vector<Music::PlayerState> Piece(int parNotes)
{
    std::vector<Music::PlayerState> states;
    for (int i = 0; i < parNotes; i += 4)
    {
        Music::PlayerState state;
        state.time = float(i / 4) * 0.25f;
        for (int n = 0; n < 4 && i + n < parNotes; ++n)
        {
            Music::PlayerNote note;
            note.key = static_cast<unsigned char>((i * 7 + n * 13) % 88);
            note.volume = float((i + n) % 10) / 10.0f;
            note.duration = 0.25f + float(n) * 0.25f;
            note.label = static_cast<Music::NoteLabel::Type>(n);
            state.notes.push_back(note);
        }
        states.push_back(state);
    }
    return states;
}

// Runs parBody with a renderer on this thread, as the program's main thread.
template <typename Body>
void WithRenderer(Body const& parBody)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        auto renderer = std::make_unique<BenchRenderer>();
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        parBody(*renderer);
        renderer->Stop();
    }
    Singleton<ThreadManager>::DeleteInstance();
}

// One rebuild of both vertex arrays (notes, stripes), upload included.
void BM_MusicViewRebuild(benchmark::State& parState)
{
    int const notes = static_cast<int>(parState.range(0));
    WithRenderer([&](BenchRenderer&) {
        refptr<ShaderProgram> program = ShaderProgramManager::GetInstance()->LoadShaderProgram("clavina", "music");
        std::vector<Music::PlayerState> const piece = Piece(notes);
        scopedptr<UIMusicVAO> vao =
            TRACKED_NEW UIMusicVAO(program->GetID(), BoundingBox(float2(0.f, 0.f), float2(1600.f, 500.f)), 3.0f);
        vao->SetMusic(piece);
        vao->SetTempo(120);
        vao->SetMusicDuration(Music::GetMusicDuration(piece));
        float seconds = 3.0f;
        for (auto _ : parState)
        {
            seconds = (seconds == 3.0f) ? 3.3f : 3.0f;
            vao->SetNbVerticalNotesInSec(seconds);
            vao->UpdateIFN();
        }
        vao = nullptr;
        parState.counters["notes"] = notes;
    });
}

// The whole panel (view, row, infos button, labels, bar) over the window,
// a piece of parNotes notes playing: one SetTimer and one frame per
// iteration; with parZoom, a wheel step over the view as well.
void RunPanel(benchmark::State& parState, int parNotes, bool parZoom)
{
    WithRenderer([&](BenchRenderer& parRenderer) {
        UI::UIManager* const manager = parRenderer.GetUIManager();
        refptr<UI::UIMusicController> panel;
        if (parNotes >= 0)
        {
            UI::UIFrameProperties frame;
            frame.FAbsolutePosition = float2(0.f, 200.f);
            frame.FAbsoluteSize = float2(2560.f, 900.f);
            panel = TRACKED_NEW UI::UIMusicController(manager, frame, parRenderer.Window());
            manager->AddComponent(3, panel.Get());
            UI::UIFrameProperties place;
            place.FAbsolutePosition = float2(0.f, 1300.f);
            place.FAbsoluteSize = float2(2560.f, 20.f);
            scopedptr<UI::UIContainer> barFather = TRACKED_NEW UI::UIContainer(place);
            barFather->AddComponent_AssertNotContained(panel->GetMusicBar());
            manager->AddComponent(3, barFather.Get());
            panel->SetMusic(std::make_shared<std::vector<Music::PlayerState> const>(Piece(parNotes)));
            panel->SetTempo(120);
            panel->SetSpeed(2.0f);
            parRenderer.Frame();
            float time = -3.0f;
            float direction = 1.0f;
            for (auto _ : parState)
            {
                time += 1.0f / 60.0f;
                panel->SetTimer(time);
                if (parZoom)
                {
                    direction = -direction;
                    ScrollEvent wheel{float2(1280.f, 600.f), float2(0.f, direction), false};
                    panel->GetMusicComponent()->OnScrollEvent(wheel);
                }
                benchmark::DoNotOptimize(parRenderer.Frame());
            }
            panel->GetMusicBar()->RemoveFromFather();
            barFather = nullptr;
            panel = nullptr;
        }
        else
        {
            parRenderer.Frame();
            for (auto _ : parState)
                benchmark::DoNotOptimize(parRenderer.Frame());
        }
    });
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    RunPanel(parState, -1, false);
}
void BM_FrameMusicPanelPlaying(benchmark::State& parState)
{
    RunPanel(parState, 2000, false);
}
void BM_FrameWheelZoom10000Notes(benchmark::State& parState)
{
    RunPanel(parState, 10000, true);
}

BENCHMARK(BM_MusicViewRebuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMusicPanelPlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWheelZoom10000Notes)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
