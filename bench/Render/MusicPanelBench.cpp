// The music panel's costs in a 1600 x 900 window over the 2560 x 1440 UI
// space: one rebuild of the music view's vertex data for pieces of 1,000,
// 10,000 and 50,000 notes, a frame with one wheel-zoom step over a 10,000-note
// piece, and the CPU time per frame of the whole panel while a piece plays,
// against an empty frame in the same run. Needs a display (run under
// scripts/test_env.sh).
#include "app/Sources/Render/PianoScreen/UIMusicController.h"
#include "app/Sources/Render/PianoScreen/UIMusicVAO.h"
#include "bench/Common/FrameBenchSupport.h"
#include "graphics/Sources/ShaderProgram.h"

#include <memory>
#include <vector>

namespace
{
using namespace Global;
using namespace FrameBenchSupport;

WindowSetup const kSetup{"Clavina music panel benchmark", true, true, false};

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

// One rebuild of both vertex arrays (notes, stripes), upload included.
void BM_MusicViewRebuild(benchmark::State& parState)
{
    int const notes = static_cast<int>(parState.range(0));
    WithRenderer(kSetup, [&](BenchRenderer&) {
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
    WithRenderer(kSetup, [&](BenchRenderer& parRenderer) {
        UI::UIManager* const manager = parRenderer.GetUIManager();
        UI::UIFrameProperties frame;
        frame.FAbsolutePosition = float2(0.f, 200.f);
        frame.FAbsoluteSize = float2(2560.f, 900.f);
        refptr<UI::UIMusicController> panel =
            TRACKED_NEW UI::UIMusicController(manager, frame, parRenderer.GetWindow());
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
    });
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    TimeEmptyFrames(parState, kSetup);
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
