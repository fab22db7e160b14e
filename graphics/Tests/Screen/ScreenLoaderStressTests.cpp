// The screen loader under load: both loops run freely with random pauses,
// and 1,000 transitions are requested at random moments from both threads,
// with exit animations of random lengths on both lists. A watchdog ends the
// process when the run stalls (a deadlock). Every continuation must run
// once, and nothing may be reported.
#include "LoaderWorld.h"
#include "ScreenReports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace ScreenTests
{
namespace
{
    class Watchdog
    {
    public:
        explicit Watchdog(std::chrono::seconds parLimit)
            : FThread([this, parLimit] {
                std::unique_lock<std::mutex> lock(FMutex);
                if (!FDone.wait_for(lock, parLimit, [this] { return FFinished; }))
                {
                    std::fprintf(stderr, "watchdog: the screen loader stalled\n");
                    std::abort();
                }
            })
        {
        }
        ~Watchdog()
        {
            {
                std::lock_guard<std::mutex> lock(FMutex);
                FFinished = true;
            }
            FDone.notify_all();
            FThread.join();
        }

    private:
        std::mutex FMutex;
        std::condition_variable FDone;
        bool FFinished = false;
        std::thread FThread;
    };

    // Each visit of a screen must read Load, Load, OnLoad and each leave
    // OnUnload, Unload, Unload, with the exports in between left out.
    void ExpectWholeSteps(std::vector<std::string> const& parLog)
    {
        std::vector<std::string> hooks;
        for (std::string const& entry : parLog)
        {
            std::string const hook = entry.substr(2, entry.find(':', 2) - 2);
            if (hook.rfind("Export", 0) != 0)
                hooks.push_back(entry.substr(0, 2) + hook);
        }
        ASSERT_EQ(hooks.size() % 3, 0u);
        for (std::size_t i = 0; i < hooks.size(); i += 3)
        {
            std::string const id = hooks[i].substr(0, 2);
            bool const load = hooks[i] == id + "Load" && hooks[i + 1] == id + "Load" && hooks[i + 2] == id + "OnLoad";
            bool const unload =
                hooks[i] == id + "OnUnload" && hooks[i + 1] == id + "Unload" && hooks[i + 2] == id + "Unload";
            ASSERT_TRUE(load || unload) << "at hook " << i << ": " << hooks[i] << " " << hooks[i + 1] << " "
                                        << hooks[i + 2];
        }
    }

    TEST(ScreenLoaderStressTest, ThousandTransitionsFromBothThreads)
    {
        Watchdog watchdog(std::chrono::seconds(240));
        LoaderWorld world;
        std::vector<refptr<TestAnimated>> animations;
        std::mutex animationMutex;
        std::mt19937 random(20261214u);
        // Fresh exit animations for every leave, 0 to 3 ms long: the menu's
        // on the render list, the piano's on either list.
        auto const exitAnimations = [&](RecordingScreen& parScreen, ThreadType::Type parThread) {
            std::lock_guard<std::mutex> lock(animationMutex);
            TestAnimated* const animated = TRACKED_NEW TestAnimated();
            animated->FDeadline = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
            animations.push_back(animated);
            bool const onThisThread =
                &parScreen == world.FMenu.Get() ? parThread == ThreadType::Render : random() % 2 == 0;
            parScreen.FRenderExitAnimations.clear();
            parScreen.FUpdateExitAnimations.clear();
            if (onThisThread)
                (parThread == ThreadType::Render ? parScreen.FRenderExitAnimations : parScreen.FUpdateExitAnimations)
                    .push_back(animated);
        };
        world.FMenu->FOnExport = [&](ThreadType::Type parThread) { exitAnimations(*world.FMenu, parThread); };
        world.FPiano->FOnExport = [&](ThreadType::Type parThread) { exitAnimations(*world.FPiano, parThread); };
        TestSupport::StderrCapture capture;
        std::atomic<int> requests{0};
        std::mutex requestMutex;
        auto const request = [&] {
            // The choice and the request in one go, so that the two threads
            // never both go back from the same screen.
            std::lock_guard<std::mutex> lock(requestMutex);
            if (world.FLoader->GetCurrentScreen() == ProjectScreen::MainMenu)
                world.FLoader->RequestLoadScreen(ProjectScreen::Piano);
            else
                world.FLoader->RequestGoBack(1);
            ++requests;
        };
        world.FRender->Do([&] { world.FLoader->RequestLoadScreen(ProjectScreen::MainMenu); });
        world.FUpdate->SetFreeRunning(true, 200);
        world.FRender->SetFreeRunning(true, 200);
        for (int i = 0; i < 1000; ++i)
        {
            unsigned int choice = 0;
            unsigned int sleep = 0;
            {
                std::lock_guard<std::mutex> lock(animationMutex);
                choice = random() % 2;
                sleep = random() % 1500;
            }
            (choice == 0 ? *world.FUpdate : *world.FRender).Post(request);
            std::this_thread::sleep_for(std::chrono::microseconds(sleep));
        }
        while (requests < 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(world.WaitIdle(60.0));
        world.FRender->Do([&] { world.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
        ASSERT_TRUE(world.WaitIdle(60.0));
        world.FUpdate->SetFreeRunning(false);
        world.FRender->SetFreeRunning(false);
        world.FMenu->FOnExport = nullptr;
        world.FPiano->FOnExport = nullptr;
        std::vector<TestSupport::Report> const reports = capture.Reports();
        ExpectReports(reports, {});

        EXPECT_EQ(world.FQuit->FCalls, 1);
        EXPECT_EQ(world.FLoader->GetHistory(), (std::vector<unsigned int>{ProjectScreen::Length}));
        for (RecordingScreen* screen : {world.FMenu.Get(), world.FPiano.Get()})
        {
            EXPECT_EQ(screen->FLoads, 2 * screen->FOnLoads);
            EXPECT_EQ(screen->FUnloads, 2 * screen->FOnUnloads);
            EXPECT_EQ(screen->FOnLoads, screen->FOnUnloads);
            EXPECT_FALSE(screen->IsThreadLoaded(ThreadType::Update));
            EXPECT_FALSE(screen->IsThreadLoaded(ThreadType::Render));
        }
        // Every request for the other screen was loaded or cut short by the
        // next one: at least one visit per pair of requests.
        EXPECT_GE(world.FMenu->FOnLoads + world.FPiano->FOnLoads, 2);
        ExpectWholeSteps(world.FLog.Take());
    }
} // namespace
} // namespace ScreenTests
