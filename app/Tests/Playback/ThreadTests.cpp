// The music pipeline across its two threads: a real update loop on its own
// thread, this thread as the render loop. The M key is bound from the update
// thread while the render loop runs or is paused; the update thread composes
// again and again and seeks while the render thread takes every notice and
// time and sends commands.
#include "PlaybackFixture.h"

#include "app/Sources/Music/MusicCommands.h"
#include "app/Sources/Music/MusicManager.h"
#include "graphics/Sources/Inputs/InputManager.h"

#include <functional>
#include <mutex>

using namespace Global;

namespace
{
// Runs test code on the update thread at its next step, outside the loop's
// mutex, as the screen loader's steps do.
class PriorityUpdateStep : public IPrioritySynchronisationItemToUpdate
{
public:
    explicit PriorityUpdateStep(std::function<void()> parStep)
        : FStep(std::move(parStep))
    {
    }
    void VirtualExecute() override { FStep(); }

private:
    std::function<void()> FStep;
};

// A fingerprint of a piece: equal pieces, equal prints.
std::size_t Fingerprint(std::vector<Music::PlayerState> const& parStates)
{
    std::size_t print = parStates.size();
    for (Music::PlayerState const& state : parStates)
    {
        print = print * 31 + std::hash<float>()(state.time) + state.flags;
        for (Music::PlayerNote const& note : state.notes)
            print = print * 131 + note.key + std::hash<float>()(note.duration);
    }
    return print;
}

// Composes a new piece every few steps, as a held terminal g would, and
// seeks in between.
class Composer : public AUpdatable
{
public:
    Composer(AUpdater* parUpdater, Music::MusicManager* parManager, int parPieces)
        : AUpdatable(parUpdater)
        , FManager(parManager)
        , FPiecesLeft(parPieces)
    {
    }
    bool Update() override
    {
        ++FStep;
        if (FPiecesLeft > 0 && FStep % 5 == 0)
        {
            FManager->GetMusicPlayer()->StopMusic(false);
            FManager->GenerateMusic();
            --FPiecesLeft;
        }
        else if (FStep % 5 == 2)
        {
            FManager->GetMusicPlayer()->SetTime(static_cast<unsigned>(FStep % 40) * 250000u);
        }
        return false;
    }

private:
    safeptr<Music::MusicManager> FManager;
    int FPiecesLeft;
    int FStep = 0;
};

// Keeps the fingerprint of each piece as it arrives.
class FingerprintPanel : public PlaybackTest::MusicPanelRecorder
{
public:
    void SetMusic(Music::PlayerStatesSnapshot parMusic) override
    {
        FPrints.push_back(Fingerprint(*parMusic));
        MusicPanelRecorder::SetMusic(parMusic);
    }
    std::vector<std::size_t> FPrints; // render thread only
};

class PlaybackThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        InputManager::CreateInstance();
        InputManager::GetInstance()->SetLayerNb(2);
        FQuit = TRACKED_NEW PlaybackTest::QuitListener();
        FUpdater = TRACKED_NEW AudioTest::TestUpdater();
        FUpdater->Init(FQuit.Get());
        FOpenal = TRACKED_NEW OpenalManager();
        FOpenal->Init();
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        FPiano = TRACKED_NEW Clavina(FUpdater.Get());
        FPiano->Init("Assets/Sounds");
        FPanel = TRACKED_NEW PlaybackTest::MusicPanelRecorder();
        testing::internal::CaptureStdout(); // the compositions' reports
        FUpdateThread = std::thread([this] {
            ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
            FUpdater->Run();
            ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
        });
    }

    void TearDown() override
    {
        FUpdater->Quit();
        RenderWhile([this] { return false; }, false);
        FUpdateThread.join();
        testing::internal::GetCapturedStdout();
        FPiano->CleanUp();
        FPiano = nullptr;
        SynchronisationManagerToRender::GetInstance()->ExecuteAll();
        FPanel = nullptr;
        FOpenal->Stop();
        FOpenal = nullptr;
        FUpdater->Stop();
        FUpdater = nullptr;
        FQuit = nullptr;
        Singleton<InputManager>::DeleteInstance();
        Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
        Singleton<SynchronisationManagerToRender>::DeleteInstance();
        Singleton<ThreadManager>::DeleteInstance();
    }

    // The render loop: a frame at a time while parGoOn says so; paused, it
    // runs only its priority queue.
    void RenderWhile(
        std::function<bool()> const& parGoOn, bool parPaused, std::function<void()> const& parFrame = [] {})
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        do
        {
            PrioritySynchronisationManagerToRender::GetInstance()->ExecuteAll();
            if (!parPaused)
            {
                SynchronisationManagerToRender::GetInstance()->ExecuteAll();
                parFrame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (parGoOn() && std::chrono::steady_clock::now() < deadline);
    }

    // Runs parStep on the update thread while this thread renders.
    void OnUpdateThread(std::function<void()> parStep, bool parRenderPaused)
    {
        std::atomic<bool> done = false;
        ISynchronisationItem::Post(TRACKED_NEW PriorityUpdateStep([&done, step = std::move(parStep)] {
            step();
            done = true;
        }));
        RenderWhile([&done] { return !done; }, parRenderPaused);
    }

    refptr<PlaybackTest::QuitListener> FQuit;
    scopedptr<AudioTest::TestUpdater> FUpdater;
    scopedptr<OpenalManager> FOpenal;
    scopedptr<Clavina> FPiano;
    scopedptr<PlaybackTest::MusicPanelRecorder> FPanel;
    std::thread FUpdateThread;
};

TEST_F(PlaybackThreadsTest, MKeyIsBoundFromTheUpdateThreadWhileTheRenderLoopRunsOrIsPaused)
{
    for (bool const paused : {false, true})
    {
        scopedptr<Music::MusicManager> manager;
        OnUpdateThread(
            [&] {
                manager = TRACKED_NEW Music::MusicManager(FUpdater.Get());
                manager->Init(FPiano.Get());
            },
            paused);
        EXPECT_TRUE(InputManager::GetInstance()->HasKeyBinding(77)) << paused;
        OnUpdateThread(
            [&] {
                manager->Terminate();
                manager = nullptr;
            },
            paused);
        EXPECT_FALSE(InputManager::GetInstance()->HasKeyBinding(77)) << paused;
    }
}

TEST_F(PlaybackThreadsTest, ComposingAndSeekingWhileTheRenderThreadTakesNoticesAndSendsCommands)
{
    constexpr int Pieces = 25;
    scopedptr<Music::MusicManager> manager;
    scopedptr<Composer> composer;
    scopedptr<FingerprintPanel> held = TRACKED_NEW FingerprintPanel();
    FingerprintPanel& panel = *held;
    std::atomic<Music::MusicManager*> shared = nullptr;
    OnUpdateThread(
        [&] {
            manager = TRACKED_NEW Music::MusicManager(FUpdater.Get());
            manager->SetAlgoType(0, L"1 2 3 4");
            manager->Init(FPiano.Get());
            manager->SetMusicController(&panel);
            manager->GenerateMusic();
            composer = TRACKED_NEW Composer(FUpdater.Get(), manager.Get(), Pieces);
            shared = manager.Get();
        },
        false);

    // The render thread: commands, seeks and the playing flag every frame.
    Music::MusicInputAction::Type const actions[] = {
        Music::MusicInputAction::PlayPause, Music::MusicInputAction::SlowDown, Music::MusicInputAction::Back,
        Music::MusicInputAction::SpeedUp,   Music::MusicInputAction::Replay,   Music::MusicInputAction::NormalSpeed,
        Music::MusicInputAction::Stop,      Music::MusicInputAction::PlayPause};
    scopedptr<Music::MusicTimerSynchronisationItem> seek =
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicTimerSynchronisationItem(shared.load()->GetMusicPlayer()));
    int frame = 0;
    int playingFrames = 0;
    RenderWhile([&] { return panel.FMusic.size() < Pieces + 1; }, false,
                [&] {
                    Music::MusicManager* const current = shared.load();
                    ISynchronisationItem::Post(
                        TRACKED_NEW Music::MusicInputSyncronisationItem(current, actions[frame % 8]));
                    seek->SetTime(static_cast<float>(frame % 13));
                    playingFrames += current->GetMusicPlayer()->IsPlaying() ? 1 : 0;
                    ++frame;
                });
    seek = nullptr;

    OnUpdateThread(
        [&] {
            composer = nullptr;
            manager->SetMusicController(nullptr);
            manager->Terminate();
            manager = nullptr;
        },
        false);

    RenderWhile([] { return false; }, false); // the last notices

    // Every piece arrived whole: the first one, then one per composition,
    // each with rising times and keys on the keyboard, and unchanged since
    // it arrived although later pieces were composed meanwhile.
    ASSERT_EQ(panel.FMusic.size(), std::size_t(Pieces + 1));
    for (std::size_t piece = 0; piece < panel.FMusic.size(); ++piece)
    {
        std::vector<Music::PlayerState> const& states = *panel.FMusic[piece];
        EXPECT_FALSE(states.empty()) << piece;
        EXPECT_EQ(Fingerprint(states), panel.FPrints[piece]) << piece;
        for (std::size_t i = 0; i < states.size(); ++i)
        {
            if (i > 0)
            {
                EXPECT_LT(states[i - 1].time, states[i].time) << piece;
            }
            for (Music::PlayerNote const& note : states[i].notes)
                EXPECT_LT(note.key, 88) << piece;
        }
    }
    EXPECT_GT(frame, Pieces);
    EXPECT_GT(playingFrames, 0);
    held = nullptr;
}
} // namespace
