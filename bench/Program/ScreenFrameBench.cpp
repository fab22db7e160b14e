// Wall time per frame, from the start of the frame to the end of its buffer
// swap, on each screen of the program, as p50, p95 and p99 and as ratios to
// an empty frame of the same renderer measured first in the same run.
//
// The program is put together as its manager does: the application's
// renderer on this thread (driven frame by frame, unpaced), its updater on an
// update thread of its own running the real update loop, the screen loader
// with both screens, and the screens reached the way a user reaches them
// (the main menu's seed entry and buttons). The screens:
// - the empty frame: both loops running, no screen loaded;
// - the main menu, idle, after its entry animations;
// - the piano screen playing the densest of the pieces of seeds "1" to "20"
//   ("Random"; densest = most notes per second, the notes over the time from
//   the first onset to the last), past its lead-in, with 20 keys the piece
//   never plays held down on the piano, so lit;
// - the piano-only screen, idle, and with 20 keys held.
// Mesa's software renderer (Xvfb) draws the pixels on the CPU: the swap holds
// the rasterisation. Needs a display (run under scripts/test_env.sh).
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Sources/Screen/MainMenuScreen.h"
#include "app/Sources/Screen/PianoScreen.h"
#include "app/Sources/Utility/Updater.h"
#include "bench/Common/FrameBenchSupport.h"
#include "bench/Common/ProgramBenchSupport.h"
#include "graphics/Sources/Screen/ScreenLoader.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <atomic>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Global;
using namespace FrameBenchSupport;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr int kHeldKeys = 20;
// Past the panels' slide-in and the piece's lead-in (about 5 s for the
// densest piece).
constexpr auto kSettle = std::chrono::seconds(7);
constexpr auto kTimeout = std::chrono::seconds(60);

// The loader's quit listener: once no screen is left, both loops end.
class EndLoops : public IListener
{
public:
    EndLoops(AUpdater* parUpdater, ARenderer* parRenderer)
        : FUpdater(parUpdater)
        , FRenderer(parRenderer)
    {
    }
    ~EndLoops() override
    {
        FUpdater = nullptr;
        FRenderer = nullptr;
    }
    void Call() override
    {
        FUpdater->Quit();
        FRenderer->Quit();
    }

private:
    safeptr<AUpdater> FUpdater;
    safeptr<ARenderer> FRenderer;
};

// Holds keys down on the piano, on the update thread, as a player's hands
// would: each key sounds and lights until the screen is left.
class HoldKeysItem : public ISynchronisationItemToUpdate
{
public:
    HoldKeysItem(Clavina* parPiano, std::vector<uint8_t> parKeys)
        : FPiano(parPiano)
        , FKeys(std::move(parKeys))
    {
    }
    ~HoldKeysItem() override { FPiano = nullptr; }
    void VirtualExecute() override
    {
        for (uint8_t key : FKeys)
            FPiano->PlayNote(key, 0.6f, Music::NoteLabel::Default);
    }

private:
    safeptr<Clavina> FPiano;
    std::vector<uint8_t> FKeys;
};

struct Piece
{
    std::string seed;
    double notesPerSecond = 0.0;
    double seconds = 0.0;
    std::set<uint8_t> keys;
};

// The piece of one seed text with the "Random" algorithm, as the piano screen
// composes it; the generation report it prints is swallowed.
Piece Compose(std::string const& parSeed)
{
    Piece piece;
    piece.seed = parSeed;
    std::ostringstream swallowed;
    std::streambuf* const out = std::cout.rdbuf(swallowed.rdbuf());
    {
        scopedptr<Music::PatternGenerator> patterns = TRACKED_NEW Music::PatternGenerator();
        patterns->SetSeedForNextMusic(std::wstring(parSeed.begin(), parSeed.end()));
        patterns->Random();
        scopedptr<Music::MusicGenerator> music = TRACKED_NEW Music::MusicGenerator();
        music->GenerateMusic(patterns.Get());
        std::vector<Music::PlayerState> const& states = music->GetMusic().states;
        std::size_t notes = 0;
        for (Music::PlayerState const& state : states)
        {
            notes += state.notes.size();
            for (Music::PlayerNote const& note : state.notes)
                piece.keys.insert(note.key);
        }
        piece.seconds = Music::GetMusicDuration(states);
        double const span = states.empty() ? 0.0 : double(states.back().time - states.front().time);
        piece.notesPerSecond = span > 0.0 ? double(notes) / span : 0.0;
    }
    std::cout.rdbuf(out);
    return piece;
}

Piece const& DensestPiece()
{
    static Piece const densest = [] {
        Piece best;
        for (int seed = 1; seed <= 20; ++seed)
        {
            Piece piece = Compose(std::to_string(seed));
            if (piece.notesPerSecond > best.notesPerSecond)
                best = std::move(piece);
        }
        return best;
    }();
    return densest;
}

// kHeldKeys keys spread over the keyboard, those the piece never plays first.
std::vector<uint8_t> KeysToHold(std::set<uint8_t> const& parPlayed)
{
    std::vector<uint8_t> free;
    std::vector<uint8_t> played;
    for (unsigned key = 0; key < Clavina::NbKeys; ++key)
        (parPlayed.count(uint8_t(key)) ? played : free).push_back(uint8_t(key));
    std::vector<uint8_t> keys;
    std::size_t const fromFree = std::min<std::size_t>(kHeldKeys, free.size());
    for (std::size_t i = 0; i < fromFree; ++i)
        keys.push_back(free[i * free.size() / fromFree]);
    for (std::size_t i = 0; keys.size() < kHeldKeys; ++i)
        keys.push_back(played[i * played.size() / (kHeldKeys - fromFree)]);
    return keys;
}

enum class Target
{
    Empty,
    MainMenu,
    PianoPlaying,
    PianoOnly,
    PianoOnlyHeldKeys
};

bool IsShown(ScreenLoader const& parLoader, unsigned int parScreen)
{
    return parLoader.GetState() == ScreenLoaderState::ScreenLoaded && parLoader.GetActiveScreen() == parScreen &&
           parLoader.GetScreensToLoad().empty();
}

// The program as its manager puts it together: the application's renderer
// on this thread, as the main thread, driven frame by frame; its updater's
// loop on an update thread of its own; the screen loader with both screens
// (the piano's samples loaded). Gone, both loops ended, when destroyed.
class BenchProgram
{
public:
    BenchProgram()
    {
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        SetCommonPath("common");
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        FNoQuit = TRACKED_NEW NoQuit();
        FRenderer = TRACKED_NEW ProgramRenderer();
        FUpdater = TRACKED_NEW Updater();
        FRenderer->Init(TRACKED_NEW OpenglManager(), FNoQuit, 2);
        FUpdater->Init(FNoQuit);
        FLoader = TRACKED_NEW ScreenLoader(FUpdater, FRenderer, ProjectScreen::Length,
                                           TRACKED_NEW EndLoops(FUpdater, FRenderer));
        FMenu = TRACKED_NEW MainMenuScreen(FLoader);
        FPiano = TRACKED_NEW PianoScreen(FLoader, FUpdater.Get());
        FUpdateThread = std::thread([this] {
            ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
            FUpdater->Run();
            ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
            FUpdateEnded = true;
        });
    }

    ~BenchProgram()
    {
        // Back to no screen: the loader ends both loops; without a screen
        // (or when the way back is stuck) the update loop is told directly.
        if (FLoader->GetActiveScreen() != ProjectScreen::Length)
            FLoader->RequestGoBackToScreen(ProjectScreen::Length);
        if (!FramesUntil([&] { return FUpdateEnded.load(); }))
            FUpdater->Quit();
        FUpdateThread.join();
        FMenu = nullptr;
        FPiano = nullptr;
        FLoader = nullptr;
        FUpdater->Stop();
        FRenderer->Stop();
        FUpdater = nullptr;
        FRenderer = nullptr;
        FNoQuit = nullptr;
        Singleton<ThreadManager>::DeleteInstance();
    }

    ProgramRenderer& Renderer() { return *FRenderer; }
    bool HasWindow() const { return !FRenderer->GetOpenglManager()->WindowShouldClose(); }

    // Frames until parDone holds; false after kTimeout or without a window.
    bool FramesUntil(std::function<bool()> const& parDone)
    {
        auto const end = Clock::now() + kTimeout;
        while (!parDone())
        {
            if (Clock::now() > end || !HasWindow())
                return false;
            FRenderer->Frame();
        }
        return true;
    }

    void FramesFor(Clock::duration parDuration)
    {
        auto const end = Clock::now() + parDuration;
        FramesUntil([&] { return Clock::now() >= end; });
    }

    // The main menu, its entry animations over.
    bool ShowMenu()
    {
        FLoader->RequestLoadScreen(ProjectScreen::MainMenu);
        if (!FramesUntil([&] { return IsShown(*FLoader, ProjectScreen::MainMenu); }))
            return false;
        FramesFor(std::chrono::seconds(1));
        return true;
    }

    // From the idle main menu to the piano screen, as a user goes: the seed
    // typed into the entry, then "Random" (parSeed given) or "Piano Only".
    bool OpenPiano(std::string const& parSeed)
    {
        bool const music = !parSeed.empty();
        if (music)
        {
            UI::UISeedTextEntry* const entry = FMenu->GetTextEntry();
            entry->OnBoxSelected();
            for (char digit : parSeed)
                entry->OnCharacterInputEvent(static_cast<unsigned int>(digit));
            entry->OnBoxDeselected();
            if (entry->GetText() != std::wstring(parSeed.begin(), parSeed.end()))
                return false;
        }
        FMenu->OnCall(music ? MenuButton::Random : MenuButton::PianoOnly);
        return FramesUntil([&] { return IsShown(*FLoader, ProjectScreen::Piano); });
    }

    // Posted to the update thread; the keys sound and light from its next step.
    void HoldKeys(std::vector<uint8_t> parKeys)
    {
        ISynchronisationItem::Post(TRACKED_NEW HoldKeysItem(FPiano->GetClavina(), std::move(parKeys)));
    }

private:
    refptr<IListener> FNoQuit;
    scopedptr<ProgramRenderer> FRenderer;
    scopedptr<Updater> FUpdater;
    scopedptr<ScreenLoader> FLoader;
    safeptr<MainMenuScreen> FMenu;
    safeptr<PianoScreen> FPiano;
    std::atomic<bool> FUpdateEnded = false;
    std::thread FUpdateThread;
};

// Brings parProgram to parTarget; answers what went wrong, or null.
char const* Open(BenchProgram& parProgram, Target parTarget)
{
    if (!parProgram.HasWindow())
        return "no window: run under a display (scripts/test_env.sh)";
    if (parTarget == Target::Empty)
    {
        // The loops settle as the screens' would.
        parProgram.FramesFor(std::chrono::seconds(1));
        return nullptr;
    }
    if (!parProgram.ShowMenu())
        return "the main menu did not load";
    if (parTarget == Target::MainMenu)
        return nullptr;
    bool const music = parTarget == Target::PianoPlaying;
    if (!parProgram.OpenPiano(music ? DensestPiece().seed : std::string()))
        return "the piano screen did not open";
    if (parTarget != Target::PianoOnly)
        parProgram.HoldKeys(KeysToHold(music ? DensestPiece().keys : std::set<uint8_t>()));
    parProgram.FramesFor(kSettle);
    return nullptr;
}

void RunScreen(benchmark::State& parState, Target parTarget)
{
    BenchProgram program;
    auto const opened = Clock::now();
    if (char const* const error = Open(program, parTarget))
    {
        parState.SkipWithError(error);
        return;
    }
    FrameTimes times(kFrames);
    for (auto _ : parState)
        parState.SetIterationTime(times.TimeFrame(program.Renderer()));
    if (parTarget == Target::PianoPlaying)
    {
        Piece const& piece = DensestPiece();
        parState.counters["seed"] = std::stod(piece.seed);
        parState.counters["notes_per_s"] = piece.notesPerSecond;
        // The frames were timed while the piece played, not after its end.
        if (std::chrono::duration<double>(Clock::now() - opened).count() > piece.seconds)
            parState.SkipWithError("the piece ended before the frames were timed");
    }
    if (parTarget == Target::Empty)
        EmptyFrameDistribution() = times.Distribution();
    ReportFrameTimes(parState, times);
}

void BM_EmptyFrame(benchmark::State& parState)
{
    RunScreen(parState, Target::Empty);
}
void BM_MainMenu(benchmark::State& parState)
{
    RunScreen(parState, Target::MainMenu);
}
void BM_PianoPlayingDensest20KeysLit(benchmark::State& parState)
{
    RunScreen(parState, Target::PianoPlaying);
}
void BM_PianoOnly(benchmark::State& parState)
{
    RunScreen(parState, Target::PianoOnly);
}
void BM_PianoOnly20KeysLit(benchmark::State& parState)
{
    RunScreen(parState, Target::PianoOnlyHeldKeys);
}

// The empty frame first: the others are compared with it.
BENCHMARK(BM_EmptyFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenu)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PianoPlayingDensest20KeysLit)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PianoOnly)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PianoOnly20KeysLit)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
