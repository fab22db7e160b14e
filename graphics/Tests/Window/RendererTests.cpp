// The render loop: what Init makes and Stop removes, pause and quit from
// priority items, the quit listener on a close request, the frame period
// (in real time and on a scripted clock), and a clear-only frame.
#include "Reports.h"
#include "WindowFixture.h"

#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/Inputs/InputCallbacks.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace WindowTests
{
using namespace Global::UI;

namespace
{
    char const* const RendererFile = "Sources/ARenderer.cpp";

    class TestRenderer : public ARenderer
    {
    public:
        std::function<void()> FOnInit;
        std::function<void()> FOnStop;

        using ARenderer::FUIManager;

    protected:
        // As the application does: a window, then the UI layers over 2560 x 1440.
        void VirtualInit() override
        {
            if (FOnInit)
                FOnInit();
            FOpenglManager->InitWindow(Windowed(800, 450));
            FOpenglManager->GetWindow()->SetBBoxForCursorPos(BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
            FUIManager->Init(1, 1, BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
        }

        void VirtualStop() override
        {
            if (FOnStop)
                FOnStop();
            FOpenglManager->CloseWindow();
        }
    };

    class QuitListener : public IListener
    {
    public:
        std::function<void()> FOnCall;
        int FCalls = 0;

        void Call() override
        {
            ++FCalls;
            if (FOnCall)
                FOnCall();
        }
    };

    class FrameCounter : public UIController
    {
    public:
        explicit FrameCounter(UIManager* parManager)
            : UIController(parManager)
        {
        }
        std::function<void()> FOnFrame;
        int FFrames = 0;

    protected:
        void VirtualUpdate() override
        {
            ++FFrames;
            if (FOnFrame)
                FOnFrame();
        }
    };

    class PriorityItem : public IPrioritySynchronisationItemToRender
    {
    public:
        explicit PriorityItem(std::function<void()> parWork)
            : FWork(std::move(parWork))
        {
        }
        void VirtualExecute() override { FWork(); }

    private:
        std::function<void()> FWork;
    };

    void PostPriority(std::function<void()> parWork)
    {
        ISynchronisationItem::Post(TRACKED_NEW PriorityItem(std::move(parWork)));
    }

    class NormalItem : public ISynchronisationItemToRender
    {
    public:
        explicit NormalItem(std::function<void()> parWork)
            : FWork(std::move(parWork))
        {
        }
        void VirtualExecute() override { FWork(); }

    private:
        std::function<void()> FWork;
    };
} // namespace

class RendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        FQuitListener = TRACKED_NEW QuitListener();
    }

    void TearDown() override
    {
        FQuitListener = nullptr;
        if (ThreadManager::HasInstance())
            Singleton<ThreadManager>::DeleteInstance();
    }

    void Init() { FRenderer.Init(TRACKED_NEW OpenglManager(), FQuitListener.Get(), 2); }

    GLFWwindow* Window() { return FRenderer.GetOpenglManager()->GetWindow()->GetWindow(); }

    refptr<QuitListener> FQuitListener;
    TestRenderer FRenderer;
};

TEST_F(RendererTest, InitMakesTheRenderSideAndStopTakesItDown)
{
    bool checkedInit = false;
    FRenderer.FOnInit = [&] {
        EXPECT_NE(FRenderer.GetUIManager(), nullptr);
        EXPECT_TRUE(ShaderProgramManager::HasInstance());
        EXPECT_TRUE(VAOManager::HasInstance());
        EXPECT_TRUE(FontManager::HasInstance());
        ASSERT_TRUE(InputManager::HasInstance());
        EXPECT_EQ(InputManager::GetInstance()->GetLayerNb(), 2u);
        EXPECT_TRUE(SynchronisationManagerToRender::HasInstance());
        EXPECT_TRUE(PrioritySynchronisationManagerToRender::HasInstance());
        EXPECT_NE(FRenderer.GetOpenglManager(), nullptr);
        checkedInit = true;
    };
    auto reports = CaptureReports([&] { Init(); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    EXPECT_TRUE(checkedInit);

    // Pause and unpause reports, outside the loop.
    reports = CaptureReports([&] {
        FRenderer.Unpause();
        FRenderer.Pause();
        FRenderer.Pause();
        FRenderer.Unpause();
        ISynchronisationItem::Post(TRACKED_NEW NormalItem([] {}));
        FRenderer.Pause();
        FRenderer.Unpause();
    });
    ExpectReports(reports, {Expect("Warning", RendererFile, "FIsPaused"), Expect("Warning", RendererFile, "!FIsPaused"),
                            Expect("Warning", RendererFile, "FSynchronisationManager->IsEmpty()")});
    EXPECT_FALSE(FRenderer.IsPaused());

    // Run on another thread, or without a registry: reported, then the loop
    // ends at once since quitting with an empty priority queue.
    FRenderer.Quit();
    reports = CaptureReports([&] { std::thread([&] { FRenderer.Run(); }).join(); });
    ExpectReports(reports,
                  {Expect("Error", RendererFile, "ThreadManager::GetInstance()->IsThread(ThreadType::Render)")});

    bool checkedStop = false;
    FRenderer.FOnStop = [&] {
        EXPECT_TRUE(InputManager::HasInstance());
        EXPECT_NE(FRenderer.GetUIManager(), nullptr);
        EXPECT_TRUE(SynchronisationManagerToRender::HasInstance());
        EXPECT_TRUE(FRenderer.GetOpenglManager()->GetWindow()->HasWindow());
        checkedStop = true;
    };
    reports = CaptureReports([&] { FRenderer.Stop(); });
    // The normal item posted above was never run: the queue reports it.
    ASSERT_EQ(reports.size(), 1u) << testing::PrintToString(reports);
    EXPECT_EQ(reports[0].condition, "FNewItemList.empty()");
    EXPECT_TRUE(checkedStop);
    EXPECT_EQ(FRenderer.GetUIManager(), nullptr);
    EXPECT_FALSE(InputManager::HasInstance() || FontManager::HasInstance() || VAOManager::HasInstance() ||
                 ShaderProgramManager::HasInstance() || SynchronisationManagerToRender::HasInstance() ||
                 PrioritySynchronisationManagerToRender::HasInstance());
    EXPECT_NE(FRenderer.GetOpenglManager(), nullptr);
}

TEST_F(RendererTest, PauseAndQuitFromPriorityItems)
{
    Init();
    auto counterOwner = std::make_unique<FrameCounter>(FRenderer.GetUIManager());
    FrameCounter& counter = *counterOwner;
    Log log;
    KeyRecorder keys("K", 1, {{GLFW_KEY_ESCAPE, 1}}, log);
    keys.RegisterInputs();

    int step = 0;
    int framesAtPause = 0;
    bool normalRan = false;
    std::function<void()> chain = [&] {
        ++step;
        switch (step)
        {
        case 1:
            FRenderer.Pause();
            framesAtPause = counter.FFrames;
            break;
        case 2:
            // Work and input made while paused wait for the loop to resume.
            ISynchronisationItem::Post(TRACKED_NEW NormalItem([&] { normalRan = true; }));
            KeyCallback(Window(), GLFW_KEY_ESCAPE, 9, GLFW_PRESS, 0);
            break;
        case 4:
            EXPECT_EQ(counter.FFrames, framesAtPause) << "a paused loop draws nothing";
            EXPECT_FALSE(normalRan);
            EXPECT_TRUE(log.empty());
            FRenderer.Unpause();
            break;
        case 5:
            EXPECT_TRUE(normalRan);
            EXPECT_EQ(log, Log{"K:" + std::to_string(GLFW_KEY_ESCAPE) + "/1"});
            break;
        case 6:
            EXPECT_GT(counter.FFrames, framesAtPause);
            FRenderer.Quit();
            break;
        }
        // Quitting: the loop goes on while this chain keeps the queue busy.
        if (step < 9)
            PostPriority(chain);
    };
    PostPriority(chain);
    FRenderer.Run();
    EXPECT_EQ(step, 9);
    keys.UnRegisterInputsIFN();
    counterOwner.reset();
    FRenderer.Stop();
}

TEST_F(RendererTest, UnpauseAndQuitFromTheUpdateThread)
{
    Init();
    auto counterOwner = std::make_unique<FrameCounter>(FRenderer.GetUIManager());
    std::atomic<int> frames{0};
    counterOwner->FOnFrame = [&] { ++frames; };
    PostPriority([&] { FRenderer.Pause(); });
    std::thread update([&] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        while (!FRenderer.IsPaused())
            std::this_thread::yield();
        FRenderer.Unpause();
        while (frames < 3)
            std::this_thread::yield();
        FRenderer.Quit();
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
    });
    FRenderer.Run();
    update.join();
    EXPECT_GE(frames.load(), 3);
    counterOwner.reset();
    FRenderer.Stop();
}

TEST_F(RendererTest, CloseRequestCallsTheQuitListenerEveryFrame)
{
    Init();
    auto counterOwner = std::make_unique<FrameCounter>(FRenderer.GetUIManager());
    FrameCounter& counter = *counterOwner;
    int framesAtClose = -1;
    counter.FOnFrame = [&] {
        if (counter.FFrames == 3)
        {
            glfwSetWindowShouldClose(Window(), GLFW_TRUE);
            framesAtClose = counter.FFrames;
        }
    };
    FQuitListener->FOnCall = [&] {
        if (FQuitListener->FCalls == 3)
            FRenderer.Quit();
    };
    FRenderer.Run();
    EXPECT_EQ(FQuitListener->FCalls, 3);
    EXPECT_EQ(counter.FFrames, framesAtClose) << "no controller runs while the window asks to close";
    counterOwner.reset();
    FRenderer.Stop();
}

TEST_F(RendererTest, FramesStartEveryPeriod)
{
    Init();
    using Clock = std::chrono::steady_clock;
    // Stamped by a priority item that posts itself again: it runs at the
    // start of every frame, right after the (empty) normal queue.
    std::vector<Clock::time_point> starts;
    std::function<void()> stamp = [&] {
        starts.push_back(Clock::now());
        if (starts.back() - starts.front() >= std::chrono::milliseconds(400))
            FRenderer.Quit();
        else
            PostPriority(stamp);
    };
    PostPriority(stamp);
    Clock::time_point const runStart = Clock::now();
    FRenderer.Run();
    Clock::time_point const runEnd = Clock::now();
    FRenderer.Stop();

    auto const micro = [](Clock::duration parDuration) {
        return std::chrono::duration_cast<std::chrono::microseconds>(parDuration).count();
    };
    ASSERT_GE(starts.size(), 2u);
    // Frame n (from 1) is due n periods after the start and never starts
    // earlier; a late frame delays the ones after it. A stamp comes after
    // its frame's start; the slack covers the two clocks.
    long long const slack = 1000;
    long long const count = static_cast<long long>(starts.size());
    for (long long n = 1; n <= count; ++n)
        EXPECT_GE(micro(starts[n - 1] - runStart), n * ARenderer::FramePeriodUsec - slack) << "frame " << n;
    // No more frames than periods; on a loaded machine some may be late, so
    // the lower bound is loose.
    long long const periods = micro(runEnd - runStart) / ARenderer::FramePeriodUsec;
    EXPECT_LE(count, periods + 1);
    EXPECT_GE(count, periods / 3);
}

namespace
{
    // A scripted time of day and sleeper: a reading of the clock takes
    // kRead microseconds, a wait the time asked for; nothing really sleeps.
    namespace ScriptedClock
    {
        constexpr long long kRead = 20;
        constexpr long long kBase = 1700000000ll * 1000000ll;
        long long gNow = 0;
        std::vector<unsigned long long> gSleeps;
        std::function<void()> gAfterSleep;

        timeval Read()
        {
            gNow += kRead;
            timeval now;
            now.tv_sec = static_cast<time_t>((kBase + gNow) / 1000000);
            now.tv_usec = static_cast<suseconds_t>((kBase + gNow) % 1000000);
            return now;
        }

        void Sleep(unsigned long long parUsec)
        {
            gSleeps.push_back(parUsec);
            gNow += static_cast<long long>(parUsec);
            if (gAfterSleep)
                gAfterSleep();
        }
    } // namespace ScriptedClock
} // namespace

// Frames of scripted lengths: on time, short, nearly a period, late by less
// than a period, then short again, late by more than a period. A late frame
// is not made up: two frames never start less than one period apart, and
// the next frame starts as soon as that allows, without a frame skipped. The
// loop sleeps before a frame and polls only the last stretch; a quit during
// a wait ends it without another wait.
TEST_F(RendererTest, FramesNeverStartLessThanAPeriodApart)
{
    using namespace ScriptedClock;
    Init();
    auto counterOwner = std::make_unique<FrameCounter>(FRenderer.GetUIManager());
    std::vector<long long> const work = {0, 5000, 16000, 20000, 100, 0, 40000, 100, 0};
    std::vector<long long> starts;
    counterOwner->FOnFrame = [&] {
        starts.push_back(gNow);
        gNow += work[starts.size() - 1];
    };
    std::size_t sleepsAtQuit = 0;
    gNow = 0;
    gSleeps.clear();
    gAfterSleep = [&] {
        if (starts.size() == work.size() && sleepsAtQuit == 0)
        {
            sleepsAtQuit = gSleeps.size();
            FRenderer.Quit();
        }
        // A loop that stopped drawing must not hang the test.
        if (gSleeps.size() > 1000)
            FRenderer.Quit();
    };
    Timer::SetClock(&Read);
    LoopSleeper::SetSleep(&Sleep);
    FRenderer.Run();
    LoopSleeper::SetSleep(nullptr);
    Timer::SetClock(nullptr);
    gAfterSleep = nullptr;

    ASSERT_EQ(starts.size(), work.size());
    long long const period = static_cast<long long>(ARenderer::FramePeriodUsec);
    EXPECT_GE(starts[0], period);
    for (std::size_t n = 1; n < starts.size(); ++n)
    {
        long long const gap = starts[n] - starts[n - 1];
        EXPECT_GE(gap, period) << "frame " << n;
        EXPECT_LE(gap, std::max(period, work[n - 1]) + 3 * kRead) << "frame " << n;
    }
    EXPECT_EQ(gSleeps.size(), sleepsAtQuit);
    for (unsigned long long sleep : gSleeps)
        EXPECT_LE(sleep, ARenderer::FramePeriodUsec - ARenderer::PollUsec);
    counterOwner.reset();
    FRenderer.Stop();
}

TEST_F(RendererTest, ClearOnlyFrameShowsTheClearColour)
{
    Init();
    std::array<int, 4> pixel = {0, 0, 0, 0};
    // Draws nothing: reads the frame as the layers below left it.
    class Probe : public UIComponent
    {
    public:
        explicit Probe(std::array<int, 4>& parPixel)
            : UIComponent(UIFrameProperties())
            , FPixel(parPixel)
        {
        }

    protected:
        void VirtualOnDraw(UIRenderContext const&) override { FPixel = ReadPixel(400, 225, 450); }

    private:
        std::array<int, 4>& FPixel;
    };
    Probe probe(pixel);
    FRenderer.GetUIManager()->AddComponent(1, &probe);
    PostPriority([&] { PostPriority([&] { FRenderer.Quit(); }); });
    FRenderer.Run();
    EXPECT_EQ(pixel, (std::array<int, 4>{168, 168, 255, 255}));
    probe.RemoveFromFather();
    FRenderer.Stop();
}
} // namespace WindowTests
