// One update step of the music manager with its player inside the densest
// of 100 pieces (the notes a second of each piece composed by Random), and
// one minor variant of that piece. Both against the update period of 10 ms:
// the counters per_10ms_step and worst_per_10ms_step give the share of it.
// The piano plays on OpenAL Soft's null backend.
#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Render/PianoScreen/UIPianoController.h"
#include "bench/Audio/PianoBenchSupport.h"
#include "utility/Sources/NewOverload.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <streambuf>
#include <vector>

using namespace Global;

// The piano panel is not part of this measure; the piano only needs its
// operations to link.
void UI::UIPianoController::PlayNote(uint8_t, float, Music::NoteLabel::Type) {}
void UI::UIPianoController::StopNote(uint8_t) {}
void UI::UIPianoController::SetSustain(bool) {}

namespace
{
constexpr double UpdatePeriodNs = 10000000.0;

// The seed text of the piece with the most notes a second among seeds 1 to 100.
std::wstring DensestSeed()
{
    std::wstring densest;
    double best = -1.0;
    for (unsigned seed = 1; seed <= 100; ++seed)
    {
        std::wstring const text = std::to_wstring(seed);
        Music::PatternGenerator patterns;
        Music::MusicGenerator generator;
        patterns.SetSeedForNextMusic(text);
        patterns.Random();
        generator.GenerateMusic(&patterns);
        std::vector<Music::PlayerState> const& states = generator.GetMusic().states;
        std::size_t notes = 0;
        for (Music::PlayerState const& state : states)
            notes += state.notes.size();
        double const duration = Music::GetMusicDuration(states);
        double const density = duration > 0.0 ? notes / duration : 0.0;
        if (density > best)
        {
            best = density;
            densest = text;
        }
    }
    return densest;
}

// The piano's world on OpenAL Soft's null backend, with a music manager on
// the densest piece.
class Playback
{
public:
    Playback()
        : FWorld("null")
    {
        FPrevious = std::cout.rdbuf(&FNull);
        FManager = TRACKED_NEW Music::MusicManager(&FWorld.Updater());
        FManager->SetAlgoType(0, DensestSeed());
        FManager->Init(&FWorld.Piano());
        FManager->GenerateMusic();
    }

    ~Playback()
    {
        FManager->Terminate();
        FManager = nullptr;
        std::cout.rdbuf(FPrevious);
    }

    Music::MusicManager& Manager() { return *FManager; }
    Clavina& Piano() { return FWorld.Piano(); }

private:
    PianoBenchSupport::PianoWorld FWorld; // goes last
    PianoBenchSupport::NullBuffer FNull;
    std::streambuf* FPrevious;
    scopedptr<Music::MusicManager> FManager;
};

// Mean, 99th percentile and worst of the measured calls, as shares of one
// update period (the worst also counts the times the thread was preempted).
void Report(benchmark::State& parState, std::vector<double>& parNs)
{
    if (parNs.empty())
        return;
    std::sort(parNs.begin(), parNs.end());
    double total = 0.0;
    for (double const ns : parNs)
        total += ns;
    parState.counters["per_10ms_step"] = total / static_cast<double>(parNs.size()) / UpdatePeriodNs;
    parState.counters["p99_per_10ms_step"] = parNs[parNs.size() * 99 / 100] / UpdatePeriodNs;
    parState.counters["worst_per_10ms_step"] = parNs.back() / UpdatePeriodNs;
}

// Times one call.
template <typename Call>
void Measure(Call&& parCall, std::vector<double>& parNs)
{
    auto const start = std::chrono::steady_clock::now();
    parCall();
    parNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
}

void BM_ManagerStepInDensestPiece(benchmark::State& parState)
{
    Playback playback;
    Music::MusicManager& manager = playback.Manager();
    std::vector<double> ns;
    for (auto _ : parState)
    {
        Measure([&] { manager.Update(); }, ns);
        if (!manager.GetMusicPlayer()->IsPlaying())
        {
            parState.PauseTiming();
            manager.GetMusicPlayer()->StartMusic();
            parState.ResumeTiming();
        }
        // The piano's fade tick runs in the same step of the real loop; it
        // frees the released voices so that the pool never runs dry.
        parState.PauseTiming();
        playback.Piano().Update();
        parState.ResumeTiming();
    }
    Report(parState, ns);
}

void BM_MinorMusic(benchmark::State& parState)
{
    Playback playback;
    Music::MusicManager& manager = playback.Manager();
    std::vector<double> ns;
    for (auto _ : parState)
        Measure([&] { manager.MinorMusic(); }, ns);
    Report(parState, ns);
}
} // namespace

BENCHMARK(BM_ManagerStepInDensestPiece)->Iterations(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinorMusic)->Iterations(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
