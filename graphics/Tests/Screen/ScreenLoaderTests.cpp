// The screen loader, step by step: each case drives the two loop threads by
// hand (one frame or step at a time) so that the thread that ends each step
// is known, and checks the hooks in order with their threads, the history,
// the active screen, the state, the quit listener's calls and the reports.
#include "LoaderWorld.h"
#include "ScreenReports.h"

#include "graphics/Sources/Inputs/InputManager.h"

#include <GLFW/glfw3.h> // for the key and action codes
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ScreenTests
{
namespace
{
    using Hooks = std::vector<std::string>;
    using Ids = std::vector<unsigned int>;
    char const* const kLoader = "Screen/ScreenLoader.cpp";

    // An updatable that counts the steps it is given, as a screen's music
    // manager would be stepped.
    struct Counter : AUpdatable
    {
        Counter(AUpdater* parUpdater, std::atomic<int>& parSteps)
            : AUpdatable(parUpdater)
            , FSteps(parSteps)
        {
        }
        bool Update() override
        {
            ++FSteps;
            return false;
        }
        std::atomic<int>& FSteps;
    };

    // Menu (1) to piano (0), the render thread ending each step.
    Hooks const kMenuToPiano = {"1:OnUnload:U", "1:Export>0:U", "1:Unload:U", "1:Export>0:R",
                                "1:Unload:R",   "0:Load:U",     "0:Load:R",   "0:OnLoad:R"};
    Hooks const kPianoToMenu = {"0:OnUnload:U", "0:Export>1:U", "0:Unload:U", "0:Export>1:R",
                                "0:Unload:R",   "1:Load:U",     "1:Load:R",   "1:OnLoad:R"};

    Hooks Join(Hooks parFirst, Hooks const& parSecond)
    {
        parFirst.insert(parFirst.end(), parSecond.begin(), parSecond.end());
        return parFirst;
    }

    enum class Start
    {
        Nothing,
        Menu,
        Piano
    };

    struct Sequence
    {
        char const* name;
        Start start;
        std::function<void(LoaderWorld&)> action;
        Hooks hooks;
        Ids history;
        unsigned int active;
        int quitCalls;
        std::vector<Expected> reports = {};
    };

    void Reach(LoaderWorld& parWorld, Start parStart)
    {
        if (parStart == Start::Nothing)
            return;
        parWorld.FRender->Do([&] { parWorld.FLoader->RequestLoadScreen(ProjectScreen::MainMenu); });
        ASSERT_TRUE(parWorld.Settle());
        if (parStart == Start::Piano)
        {
            parWorld.FRender->Do([&] { parWorld.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
            ASSERT_TRUE(parWorld.Settle());
        }
        parWorld.FLog.Take();
    }

    // Ends the run on no screen, as the program does, so that nothing is
    // left loaded when the world is taken down.
    void Finish(LoaderWorld& parWorld)
    {
        if (parWorld.FLoader->GetActiveScreen() == ProjectScreen::Length)
            return;
        parWorld.FRender->Do([&] { parWorld.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
        ASSERT_TRUE(parWorld.Settle());
    }

    // Steps the two loops, update first, until the loader reaches parState.
    void StepUntil(LoaderWorld& parWorld, ScreenLoaderState::Type parState)
    {
        for (int i = 0; i < 20 && parWorld.FLoader->GetState() != parState; ++i)
        {
            parWorld.FUpdate->Step();
            if (parWorld.FLoader->GetState() == parState)
                return;
            parWorld.FRender->Step();
        }
        ASSERT_EQ(parWorld.FLoader->GetState(), parState);
    }

    // From the menu, the piano screen is requested, and during parStep a
    // request to go back to the menu comes from the update thread.
    std::function<void(LoaderWorld&)> BackDuring(ScreenLoaderState::Type parStep)
    {
        return [parStep](LoaderWorld& parWorld) {
            TestAnimated* const endless = TRACKED_NEW TestAnimated();
            refptr<TestAnimated> hold = endless;
            if (parStep == ScreenLoaderState::AnimationsPlaying)
                parWorld.FMenu->FRenderExitAnimations = {endless};
            parWorld.FRender->Do([&] { parWorld.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
            StepUntil(parWorld, parStep);
            parWorld.FUpdate->Do([&] { parWorld.FLoader->RequestGoBack(1); });
            EXPECT_EQ(parWorld.FLoader->GetCurrentScreen(), ProjectScreen::MainMenu);
            ASSERT_TRUE(parWorld.Settle());
            parWorld.FMenu->FRenderExitAnimations.clear();
        };
    }

    TEST(ScreenLoaderTest, RequestSequences)
    {
        Hooks const menuOut = {"1:OnUnload:U", "1:Unload:U", "1:Unload:R"};
        Hooks const pianoOut = {"0:OnUnload:U", "0:Unload:U", "0:Unload:R"};
        std::vector<Sequence> const sequences = {
            {.name = "first request, no screen yet",
             .start = Start::Nothing,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] { w.FLoader->RequestLoadScreen(ProjectScreen::MainMenu); });
                     // Nothing to pause or unload: the load starts on the requesting thread.
                     EXPECT_EQ(w.FLoader->GetState(), ScreenLoaderState::ScreenLoading);
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = {"1:Load:U", "1:Load:R", "1:OnLoad:R"},
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu},
             .active = ProjectScreen::MainMenu,
             .quitCalls = 0},
            {.name = "menu to piano",
             .start = Start::Menu,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] { w.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
                     EXPECT_EQ(w.FLoader->GetState(), ScreenLoaderState::PauseBeforeUnload);
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = kMenuToPiano,
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu, ProjectScreen::Piano},
             .active = ProjectScreen::Piano,
             .quitCalls = 0},
            {.name = "menu to piano, the update thread ending each step",
             .start = Start::Menu,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] { w.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
                     ASSERT_TRUE(w.Settle(true));
                 },
             .hooks = {"1:OnUnload:R", "1:Export>0:R", "1:Unload:R", "1:Export>0:U", "1:Unload:U", "0:Load:R",
                       "0:Load:U", "0:OnLoad:U"},
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu, ProjectScreen::Piano},
             .active = ProjectScreen::Piano,
             .quitCalls = 0},
            {.name = "piano to menu with exit animations",
             .start = Start::Piano,
             .action =
                 [](LoaderWorld& w) {
                     refptr<TestAnimated> onRender = TRACKED_NEW TestAnimated();
                     refptr<TestAnimated> onUpdate = TRACKED_NEW TestAnimated();
                     w.FPiano->FRenderExitAnimations = {onRender};
                     w.FPiano->FUpdateExitAnimations = {onUpdate};
                     w.FRender->Do([&] { w.FLoader->RequestGoBack(1); });
                     for (int i = 0; i < 6; ++i)
                     {
                         w.FUpdate->Step();
                         w.FRender->Step();
                     }
                     EXPECT_EQ(w.FLoader->GetState(), ScreenLoaderState::AnimationsPlaying);
                     EXPECT_FALSE(w.FUpdater->IsPaused());
                     EXPECT_FALSE(w.FRenderer->IsPaused());
                     onUpdate->FStopped = true;
                     w.FUpdate->Step();
                     w.FRender->Step();
                     EXPECT_EQ(w.FLoader->GetState(), ScreenLoaderState::AnimationsPlaying);
                     onRender->FStopped = true;
                     w.FPiano->FRenderExitAnimations.clear();
                     w.FPiano->FUpdateExitAnimations.clear();
                     ASSERT_TRUE(w.Settle());
                     w.FLog.Add("animations stopped");
                 },
             .hooks = {"0:OnUnload:U", "0:Export>1:U", "0:Unload:U", "0:Export>1:R", "0:Unload:R", "1:Load:U",
                       "1:Load:R", "1:OnLoad:R", "animations stopped"},
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu},
             .active = ProjectScreen::MainMenu,
             .quitCalls = 0},
            {.name = "quit from the menu (terminal, update thread)",
             .start = Start::Menu,
             .action =
                 [](LoaderWorld& w) {
                     w.FUpdate->Do([&] { w.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = menuOut,
             .history = {ProjectScreen::Length},
             .active = ProjectScreen::Length,
             .quitCalls = 1},
            {.name = "quit from the piano (window close, render thread)",
             .start = Start::Piano,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] { w.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = pianoOut,
             .history = {ProjectScreen::Length},
             .active = ProjectScreen::Length,
             .quitCalls = 1},
            {.name = "quit during the move to the piano: loaded, then unloaded",
             .start = Start::Menu,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] { w.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
                     w.FUpdate->Step();
                     w.FUpdate->Do([&] { w.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = Join(kMenuToPiano, pianoOut),
             .history = {ProjectScreen::Length},
             .active = ProjectScreen::Length,
             .quitCalls = 1},
            {.name = "back during the pause step",
             .start = Start::Menu,
             .action = BackDuring(ScreenLoaderState::PauseBeforeUnload),
             .hooks = Join(kMenuToPiano, kPianoToMenu),
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu},
             .active = ProjectScreen::MainMenu,
             .quitCalls = 0},
            {.name = "back during the unload step",
             .start = Start::Menu,
             .action = BackDuring(ScreenLoaderState::ScreenUnloading),
             .hooks = Join(kMenuToPiano, kPianoToMenu),
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu},
             .active = ProjectScreen::MainMenu,
             .quitCalls = 0},
            {.name = "back during the exit animations: cut short",
             .start = Start::Menu,
             .action = BackDuring(ScreenLoaderState::AnimationsPlaying),
             .hooks = Join(kMenuToPiano, kPianoToMenu),
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu},
             .active = ProjectScreen::MainMenu,
             .quitCalls = 0},
            {.name = "back during the load step",
             .start = Start::Menu,
             .action = BackDuring(ScreenLoaderState::ScreenLoading),
             .hooks = Join(kMenuToPiano, kPianoToMenu),
             .history = {ProjectScreen::Length, ProjectScreen::MainMenu},
             .active = ProjectScreen::MainMenu,
             .quitCalls = 0},
            {.name = "two requests for no screen (Escape, then a window close)",
             .start = Start::Menu,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] {
                         w.FLoader->RequestGoBackToScreen(ProjectScreen::Length);
                         w.FLoader->RequestGoBackToScreen(ProjectScreen::Length);
                     });
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = menuOut,
             .history = {ProjectScreen::Length},
             .active = ProjectScreen::Length,
             .quitCalls = 1,
             .reports = {{"Error", kLoader, "FScreensToLoad.empty() || FScreensToLoad.back() != parTargetScreenID"},
                         {"Error", kLoader, "FScreensToLoad.empty()"}}},
            {.name = "quit, then back in the same frame",
             .start = Start::Piano,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] {
                         w.FLoader->RequestGoBackToScreen(ProjectScreen::Length);
                         w.FLoader->RequestGoBack(1);
                     });
                     ASSERT_TRUE(w.Settle());
                 },
             .hooks = pianoOut,
             .history = {ProjectScreen::Length},
             .active = ProjectScreen::Length,
             .quitCalls = 1,
             .reports = {{"Error", kLoader, "FScreenStack.size() > parScreenNb + 1"}}},
            {.name = "no screen requested once no screen is reached",
             .start = Start::Menu,
             .action =
                 [](LoaderWorld& w) {
                     w.FRender->Do([&] { w.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
                     ASSERT_TRUE(w.Settle());
                     w.FRender->Do([&] { w.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
                 },
             .hooks = menuOut,
             .history = {ProjectScreen::Length},
             .active = ProjectScreen::Length,
             .quitCalls = 2,
             .reports = {{"Error", kLoader, "FActiveScreen != parTargetScreenID"},
                         {"Error", kLoader, "FActiveScreen != FScreensToLoad.front()"}}},
        };
        for (Sequence const& sequence : sequences)
        {
            SCOPED_TRACE(sequence.name);
            LoaderWorld world;
            Reach(world, sequence.start);
            std::vector<TestSupport::Report> const reports = TestSupport::ReportsOf([&] { sequence.action(world); });
            EXPECT_EQ(world.FLog.Take(), sequence.hooks);
            EXPECT_EQ(world.FLoader->GetHistory(), sequence.history);
            EXPECT_EQ(world.FLoader->GetActiveScreen(), sequence.active);
            EXPECT_EQ(world.FLoader->GetState(), ScreenLoaderState::ScreenLoaded);
            EXPECT_EQ(world.FQuit->FCalls, sequence.quitCalls);
            ExpectReports(reports, sequence.reports);
            Finish(world);
        }
    }

    TEST(ScreenLoaderTest, CurrentScreenIsTheLastRequest)
    {
        LoaderWorld world;
        Reach(world, Start::Menu);
        world.FRender->Do([&] {
            world.FLoader->RequestLoadScreen(ProjectScreen::Piano);
            world.FLoader->RequestGoBackToScreen(ProjectScreen::Length);
        });
        EXPECT_EQ(world.FLoader->GetScreensToLoad(), (Ids{ProjectScreen::Piano, ProjectScreen::Length}));
        EXPECT_EQ(world.FLoader->GetCurrentScreen(), ProjectScreen::Length);
        EXPECT_EQ(world.FLoader->GetActiveScreen(), ProjectScreen::MainMenu);
        ASSERT_TRUE(world.Settle());
        EXPECT_EQ(world.FLoader->GetCurrentScreen(), ProjectScreen::Length);
        EXPECT_EQ(world.FQuit->FCalls, 1);
    }

    // An exit animation is asked whether it stopped without the loader's
    // request lock held, so it may itself ask the loader about the change.
    TEST(ScreenLoaderTest, ExitAnimationMayAskTheLoader)
    {
        struct AskingAnimated : TestAnimated
        {
            explicit AskingAnimated(ScreenLoader const* parLoader)
                : FLoader(parLoader)
            {
            }
            bool HasStopped() const override
            {
                FStateSeen = FLoader->GetState();
                return true;
            }
            ScreenLoader const* FLoader;
            mutable std::atomic<int> FStateSeen{-1};
        };
        LoaderWorld world;
        Reach(world, Start::Piano);
        refptr<AskingAnimated> animated = TRACKED_NEW AskingAnimated(world.FLoader.Get());
        world.FPiano->FRenderExitAnimations = {animated.Get()};
        world.FRender->Do([&] { world.FLoader->RequestGoBack(1); });
        ASSERT_TRUE(world.Settle());
        world.FPiano->FRenderExitAnimations.clear();
        EXPECT_EQ(animated->FStateSeen, static_cast<int>(ScreenLoaderState::AnimationsPlaying));
        EXPECT_EQ(world.FLoader->GetActiveScreen(), ProjectScreen::MainMenu);
        Finish(world);
    }

    TEST(ScreenLoaderTest, BadRequestsAreRefused)
    {
        LoaderWorld world;
        Reach(world, Start::Menu);
        ExpectReports(TestSupport::ReportsOf([&] {
                          world.FRender->Do([&] {
                              world.FLoader->RequestLoadScreen(7);
                              world.FLoader->RequestGoBack(5);
                          });
                      }),
                      {{"Error", kLoader, "parTargetScreenID <= FNbScreen", "screen id: 7"},
                       {"Error", kLoader, "FScreenStack.size() > parScreenNb + 1"}});
        EXPECT_EQ(world.FLoader->GetHistory(), (Ids{ProjectScreen::Length, ProjectScreen::MainMenu}));
        EXPECT_TRUE(world.FLoader->GetScreensToLoad().empty());
        Finish(world);
    }

    TEST(ScreenLoaderTest, DestructionDeletesScreensInIdOrder)
    {
        HookLog log;
        std::vector<unsigned int> order;
        struct NotingScreen : RecordingScreen
        {
            NotingScreen(ScreenLoader* parLoader, unsigned int parID, HookLog& parLog,
                         std::vector<unsigned int>& parOrder)
                : RecordingScreen(parLoader, parID, parLog)
                , FOrder(parOrder)
            {
            }
            ~NotingScreen() override { FOrder.push_back(GetID()); }
            std::vector<unsigned int>& FOrder;
        };
        ThreadManager::CreateInstance();
        {
            scopedptr<TestUpdater> updater = TRACKED_NEW TestUpdater();
            scopedptr<TestRenderer> renderer = TRACKED_NEW TestRenderer();
            scopedptr<ScreenLoader> loader =
                TRACKED_NEW ScreenLoader(updater, renderer, ProjectScreen::Length, TRACKED_NEW CountingListener());
            TRACKED_NEW NotingScreen(loader, ProjectScreen::MainMenu, log, order);
            TRACKED_NEW NotingScreen(loader, ProjectScreen::Piano, log, order);
            loader = nullptr;
        }
        ThreadManager::DeleteInstance();
        EXPECT_EQ(order, (std::vector<unsigned int>{ProjectScreen::Piano, ProjectScreen::MainMenu}));
    }

    // An updatable made in the on-load step and let go in the render half of
    // the unload, as the piano screen does with its music manager: the loader
    // takes the update loop's mutex before the screen's on every path, so the
    // two are never taken in the opposite order (a deadlock the thread
    // sanitizer reports), whichever thread runs the on-load step.
    TEST(ScreenLoaderTest, UpdatablesMadeAndLetGoByTheScreen)
    {
        LoaderWorld world;
        Reach(world, Start::Menu);
        std::atomic<int> steps{0};
        scopedptr<Counter> made;
        world.FPiano->FOnLoad = [&] { made = TRACKED_NEW Counter(world.FUpdater, steps); };
        world.FPiano->FOnUnloadHalf = [&](ThreadType::Type parThread) {
            if (parThread == ThreadType::Render)
                made = nullptr;
        };
        struct Case
        {
            bool renderFirst;
            char const* onLoad;
        };
        for (Case const& c :
             {Case{.renderFirst = false, .onLoad = "0:OnLoad:R"}, Case{.renderFirst = true, .onLoad = "0:OnLoad:U"}})
        {
            world.FRender->Do([&] { world.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
            ASSERT_TRUE(world.Settle(c.renderFirst));
            Hooks const loaded = world.FLog.Take();
            EXPECT_EQ(loaded.back(), c.onLoad);
            ASSERT_NE(made, nullptr) << c.onLoad;
            int const before = steps;
            world.FUpdate->Step();
            EXPECT_EQ(steps, before + 1) << c.onLoad;
            world.FRender->Do([&] { world.FLoader->RequestGoBack(1); });
            ASSERT_TRUE(world.Settle(c.renderFirst));
            EXPECT_EQ(made, nullptr) << c.onLoad;
            world.FUpdate->Step();
            EXPECT_EQ(steps, before + 1) << c.onLoad;
            world.FLog.Take();
        }
        Finish(world);
    }

    // Binds a key from the update thread as the music manager does: the
    // binding is handed to the render thread and the caller waits for it.
    class StandInKeyListener : public AKeyInputListener
    {
    public:
        StandInKeyListener()
            : AKeyInputListener(1)
        {
        }
        ~StandInKeyListener() override { UnRegisterInputsIFN(); }

    protected:
        void VirtualRegisterInputs() override { LinkInput(GLFW_KEY_M, GLFW_PRESS); }
        void VirtualOnKeyEvent(KeyEvent&) override {}
    };

    // The on-load step holds the other loop off; a registration that waits
    // for the render thread from there must still go through.
    TEST(ScreenLoaderTest, OnLoadHoldsTheOtherLoopOffWithoutDeadlock)
    {
        LoaderWorld world;
        Reach(world, Start::Menu);
        scopedptr<StandInKeyListener> keys = TRACKED_NEW StandInKeyListener();
        std::atomic<int> updateSteps{0};
        scopedptr<Counter> counter = TRACKED_NEW Counter(world.FUpdater, updateSteps);
        std::atomic<int> stepsDuringHold{-1};
        HookLog onLoadThreads;
        world.FPiano->FOnLoad = [&] {
            onLoadThreads.Add(ThreadTag());
            if (ThreadTag() == "U")
            {
                keys->RegisterInputs();
                return;
            }
            int const before = updateSteps;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stepsDuringHold = updateSteps - before;
        };
        // Even rounds: the update loop waits for the piano's render half, so
        // it ends the load and runs the on-load step; odd rounds the other way.
        std::atomic<int> round{0};
        // The piano's halves as its hooks see them: the gates must not take
        // the screen's lock, which the on-load step holds while it waits for
        // the render thread.
        std::atomic<bool> updateHalfLoaded{false};
        std::atomic<bool> renderHalfLoaded{false};
        auto const halfLoaded = [&](ThreadType::Type parThread) -> std::atomic<bool>& {
            return parThread == ThreadType::Update ? updateHalfLoaded : renderHalfLoaded;
        };
        // Like the music manager, each visit's update half makes an updatable
        // and its unload lets it go: the update loop's mutex is then taken
        // both with the screen's and around the render thread's on-load step,
        // always in one order.
        std::atomic<int> visitSteps{0};
        scopedptr<Counter> visitUpdatable;
        world.FPiano->FOnLoadHalf = [&](ThreadType::Type parThread) {
            if (parThread == ThreadType::Update)
                visitUpdatable = TRACKED_NEW Counter(world.FUpdater, visitSteps);
            halfLoaded(parThread) = true;
        };
        world.FPiano->FOnUnloadHalf = [&](ThreadType::Type parThread) {
            if (parThread == ThreadType::Update)
                visitUpdatable = nullptr;
            halfLoaded(parThread) = false;
        };
        auto const waitsFor = [&](ThreadType::Type parOther) {
            return world.FLoader->GetState() == ScreenLoaderState::ScreenLoading &&
                   world.FLoader->GetActiveScreen() == ProjectScreen::Piano && !halfLoaded(parOther);
        };
        world.FUpdateGate = [&] { return round % 2 == 0 && waitsFor(ThreadType::Render); };
        world.FRenderGate = [&] { return round % 2 == 1 && waitsFor(ThreadType::Update); };
        world.FUpdate->SetFreeRunning(true, 50);
        world.FRender->SetFreeRunning(true, 50);
        // The gates steer which thread finishes the load last, but a step that
        // began before the load did can still take the update half along: the
        // checks follow the thread that really ran the on-load step, and each
        // thread must have run it often.
        int byUpdate = 0;
        int byRender = 0;
        for (; round < 20; ++round)
        {
            world.FRender->Do([&] { world.FLoader->RequestLoadScreen(ProjectScreen::Piano); });
            ASSERT_TRUE(world.WaitIdle(20.0)) << "round " << round;
            Hooks const ran = onLoadThreads.Take();
            ASSERT_EQ(ran.size(), 1u) << "round " << round;
            bool const onUpdate = ran[0] == "U";
            (onUpdate ? byUpdate : byRender)++;
            EXPECT_EQ(keys->IsRegistered(), onUpdate) << "round " << round;
            EXPECT_EQ(InputManager::GetInstance()->HasKeyBinding(GLFW_KEY_M), onUpdate) << "round " << round;
            if (!onUpdate)
            {
                EXPECT_EQ(stepsDuringHold, 0) << "the update loop stepped during the render thread's on-load step";
            }
            world.FRender->Do([&] { world.FLoader->RequestGoBack(1); });
            ASSERT_TRUE(world.WaitIdle(20.0)) << "round " << round;
            world.FRender->Do([&] { keys->UnRegisterInputsIFN(); });
        }
        world.FRender->Do([&] { world.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
        ASSERT_TRUE(world.WaitIdle(20.0));
        world.FUpdate->SetFreeRunning(false);
        world.FRender->SetFreeRunning(false);
        world.FUpdate->Do([&] { counter = nullptr; });
        world.FPiano->FOnLoadHalf = nullptr;
        world.FPiano->FOnUnloadHalf = nullptr;
        EXPECT_GE(byUpdate, 5);
        EXPECT_GE(byRender, 5);
        keys = nullptr;
    }

    // A hand-over to the other loop: a priority item that the poster waits
    // for, at most parLimit, so that a deadlock fails the test instead of
    // hanging it. True when the item ran.
    struct HandOver
    {
        std::mutex FMutex;
        std::condition_variable FRan;
        bool FDone = false;
    };

    template <class Base>
    class HandOverItem : public Base
    {
    public:
        explicit HandOverItem(std::shared_ptr<HandOver> parHandOver)
            : FHandOver(std::move(parHandOver))
        {
        }
        void VirtualExecute() override
        {
            std::lock_guard<std::mutex> lock(FHandOver->FMutex);
            FHandOver->FDone = true;
            FHandOver->FRan.notify_all();
        }

    private:
        std::shared_ptr<HandOver> FHandOver;
    };

    bool HandOverAndWait(ThreadType::Type parTo, std::chrono::seconds parLimit)
    {
        auto const handOver = std::make_shared<HandOver>();
        if (parTo == ThreadType::Render)
            ISynchronisationItem::Post(TRACKED_NEW HandOverItem<IPrioritySynchronisationItemToRender>(handOver));
        else
            ISynchronisationItem::Post(TRACKED_NEW HandOverItem<IPrioritySynchronisationItemToUpdate>(handOver));
        std::unique_lock<std::mutex> lock(handOver->FMutex);
        return handOver->FRan.wait_for(lock, parLimit, [&] { return handOver->FDone; });
    }

    // A half that waits for the other loop (the music manager binds or
    // unbinds its key through the render thread) while the other loop's half
    // of the same step is already due: the other loop must keep draining its
    // priority queue instead of waiting for the half to end. Both loops run
    // freely; a gate holds the other loop back until the waiting half has
    // begun, so that its own half is the first item it meets.
    TEST(ScreenLoaderTest, HalfWaitingForTheOtherLoopDoesNotStallTheStep)
    {
        struct Case
        {
            char const* name;
            bool load; // the piano screen's load half, else its unload half
            ThreadType::Type waiter;
        };
        std::vector<Case> const cases = {
            {.name = "update half of the load", .load = true, .waiter = ThreadType::Update},
            {.name = "render half of the load", .load = true, .waiter = ThreadType::Render},
            {.name = "update half of the unload", .load = false, .waiter = ThreadType::Update},
            {.name = "render half of the unload", .load = false, .waiter = ThreadType::Render},
        };
        for (Case const& c : cases)
        {
            SCOPED_TRACE(c.name);
            LoaderWorld world;
            Reach(world, c.load ? Start::Menu : Start::Piano);
            ThreadType::Type const other = c.waiter == ThreadType::Update ? ThreadType::Render : ThreadType::Update;
            std::string const w = c.waiter == ThreadType::Update ? "U" : "R";
            std::string const o = c.waiter == ThreadType::Update ? "R" : "U";
            std::atomic<bool> armed{false};
            std::atomic<bool> entered{false};
            std::atomic<int> handedOver{0};
            std::atomic<int> timedOut{0};
            auto const half = [&](ThreadType::Type parThread) {
                if (!armed || parThread != c.waiter)
                    return;
                entered = true;
                (HandOverAndWait(other, std::chrono::seconds(10)) ? handedOver : timedOut)++;
            };
            (c.load ? world.FPiano->FOnLoadHalf : world.FPiano->FOnUnloadHalf) = half;
            // The other loop is held back once its half of the step before
            // is done (the menu unloaded, or its loop paused), until the
            // waiting half has begun.
            auto const previousHalfDone = [&] {
                if (c.load)
                    return !world.FMenu->IsThreadLoaded(other);
                return other == ThreadType::Update ? world.FUpdater->IsPaused() : world.FRenderer->IsPaused();
            };
            (other == ThreadType::Update ? world.FUpdateGate : world.FRenderGate) = [&] {
                return armed && !entered && previousHalfDone();
            };
            std::vector<TestSupport::Report> const reports = TestSupport::ReportsOf([&] {
                world.FUpdate->SetFreeRunning(true, 50);
                world.FRender->SetFreeRunning(true, 50);
                armed = true;
                world.FRender->Do([&] {
                    if (c.load)
                        world.FLoader->RequestLoadScreen(ProjectScreen::Piano);
                    else
                        world.FLoader->RequestGoBack(1);
                });
                EXPECT_TRUE(world.WaitIdle(60.0));
                armed = false;
                world.FUpdate->SetFreeRunning(false);
                world.FRender->SetFreeRunning(false);
            });
            ExpectReports(reports, {});
            EXPECT_EQ(handedOver, 1);
            EXPECT_EQ(timedOut, 0) << "the other loop did not run the hand-over while the half waited for it";
            // The piano screen's hooks of the step, the waiting half first and
            // the continuation on the thread that finished last.
            Hooks piano;
            for (std::string const& entry : world.FLog.Take())
                if (entry.rfind("0:", 0) == 0)
                    piano.push_back(entry);
            Hooks const expected = c.load ? Hooks{"0:Load:" + w, "0:Load:" + o, "0:OnLoad:" + o}
                                          : Hooks{"0:OnUnload:" + w, "0:Export>1:" + w, "0:Unload:" + w,
                                                  "0:Export>1:" + o, "0:Unload:" + o};
            EXPECT_EQ(piano, expected);
            EXPECT_EQ(world.FLoader->GetActiveScreen(), c.load ? ProjectScreen::Piano : ProjectScreen::MainMenu);
            world.FPiano->FOnLoadHalf = nullptr;
            world.FPiano->FOnUnloadHalf = nullptr;
            Finish(world);
        }
    }

    // An object of one visit of the piano screen, deleted by its on-unload
    // step as the music manager's player is, and the work items that point at
    // it: player commands to the update thread, notices to the render thread.
    struct VisitObject : public SmartPointer
    {
        explicit VisitObject(HookLog& parLog)
            : FLog(parLog)
        {
        }
        HookLog& FLog;
    };

    template <class Base>
    class VisitItem : public Base
    {
    public:
        VisitItem(VisitObject* parTarget, std::function<void()> parThen)
            : FTarget(parTarget)
            , FThen(std::move(parThen))
        {
        }
        ~VisitItem() override { FTarget = nullptr; }
        void VirtualExecute() override
        {
            FTarget->FLog.Add("item:" + ThreadTag());
            if (FThen)
                FThen();
        }

    private:
        safeptr<VisitObject> FTarget;
        std::function<void()> FThen;
    };

    // Work run in a pass of a priority queue.
    template <class Base>
    class PriorityWork : public Base
    {
    public:
        explicit PriorityWork(std::function<void()> parWork)
            : FWork(std::move(parWork))
        {
        }
        void VirtualExecute() override { FWork(); }

    private:
        std::function<void()> FWork;
    };

    // An item of the visit posted at the worst moment: after the step's or
    // frame's normal pass and before the loader's pause item, so that it is
    // still queued when its loop pauses. Whichever thread ends each step,
    // whether the screen goes back to the menu or the program ends, and also
    // when running it posts more for the other thread, it runs before the
    // screen's on-unload step deletes what it points at, and only once.
    TEST(ScreenLoaderTest, WorkOfTheVisitRunsBeforeTheScreenGoes)
    {
        enum class Item
        {
            Command, // to the update thread, as a transport key's
            Notice,  // to the render thread, as a note notice to the panel
            Input    // to the render thread, posting a command when it runs
        };
        struct Case
        {
            char const* name;
            Item item;
            bool quit;
        };
        std::vector<Case> const cases = {
            {.name = "a command, back to the menu", .item = Item::Command, .quit = false},
            {.name = "a command, then the terminal q", .item = Item::Command, .quit = true},
            {.name = "a notice, back to the menu", .item = Item::Notice, .quit = false},
            {.name = "a notice, then the terminal q", .item = Item::Notice, .quit = true},
            {.name = "input that posts a command, back to the menu", .item = Item::Input, .quit = false},
            {.name = "input that posts a command, then the terminal q", .item = Item::Input, .quit = true},
        };
        for (Case const& c : cases)
        {
            for (bool const renderFirst : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + (renderFirst ? ", render thread first" : ", update thread first"));
                LoaderWorld world;
                Reach(world, Start::Piano);
                scopedptr<VisitObject> visit = TRACKED_NEW VisitObject(world.FLog);
                world.FPiano->FOnUnload = [&] {
                    visit = nullptr;
                    world.FLog.Add("deleted");
                };
                VisitObject* const target = visit.Get();
                auto const command = [target] {
                    ISynchronisationItem::Post(
                        TRACKED_NEW VisitItem<ISynchronisationItemToUpdate>(target, std::function<void()>()));
                };
                if (c.item == Item::Command)
                {
                    world.FUpdate->Do([&] {
                        ISynchronisationItem::Post(
                            TRACKED_NEW PriorityWork<IPrioritySynchronisationItemToUpdate>(command));
                    });
                }
                else
                {
                    std::function<void()> const then = c.item == Item::Input ? command : std::function<void()>();
                    world.FRender->Do([&] {
                        ISynchronisationItem::Post(
                            TRACKED_NEW PriorityWork<IPrioritySynchronisationItemToRender>([target, then] {
                                ISynchronisationItem::Post(
                                    TRACKED_NEW VisitItem<ISynchronisationItemToRender>(target, then));
                            }));
                    });
                }
                std::vector<TestSupport::Report> const reports = TestSupport::ReportsOf([&] {
                    if (c.quit)
                        world.FUpdate->Do([&] { world.FLoader->RequestGoBackToScreen(ProjectScreen::Length); });
                    else
                        world.FRender->Do([&] { world.FLoader->RequestGoBack(1); });
                    ASSERT_TRUE(world.Settle(renderFirst));
                    // A few more steps: nothing is left to run on the deleted object.
                    for (int i = 0; i < 3; ++i)
                    {
                        world.FUpdate->Step();
                        world.FRender->Step();
                    }
                });
                // The loop that pauses with the item still queued says so.
                char const* const paused = c.item == Item::Command ? "Sources/AUpdater.cpp" : "Sources/ARenderer.cpp";
                ExpectReports(reports, {{"Warning", paused, "FSynchronisationManager->IsEmpty()"}});
                Hooks ran;
                for (std::string const& entry : world.FLog.Take())
                    if (entry.rfind("item:", 0) == 0 || entry == "deleted")
                        ran.push_back(entry);
                Hooks const expected = c.item == Item::Command  ? Hooks{"item:U", "deleted"}
                                       : c.item == Item::Notice ? Hooks{"item:R", "deleted"}
                                                                : Hooks{"item:R", "item:U", "deleted"};
                EXPECT_EQ(ran, expected);
                EXPECT_EQ(world.FLoader->GetActiveScreen(), c.quit ? ProjectScreen::Length : ProjectScreen::MainMenu);
                EXPECT_EQ(world.FQuit->FCalls, c.quit ? 1 : 0);
                world.FPiano->FOnUnload = nullptr;
                Finish(world);
            }
        }
    }
} // namespace
} // namespace ScreenTests
