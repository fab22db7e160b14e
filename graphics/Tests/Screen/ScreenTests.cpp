// The screen base: loaded flags per thread, the checks of its hook wrappers
// and the one-at-a-time rule of its hooks.
#include "LoaderWorld.h"
#include "ScreenReports.h"

#include <gtest/gtest.h>

namespace ScreenTests
{
namespace
{
    // Suffix of the path the screen base reports from, matched by ExpectReports.
    char const* const kScreen = "Screen/Screen.cpp";

    // A loader over loops that are never started: enough to own screens.
    class ScreenBaseTest : public testing::Test
    {
    protected:
        // Members are initialised before this body runs, so the updater, renderer and quit
        // listener exist when the loader is built; the ThreadManager instance is created first and
        // the screen registers with the loader under MainMenu.
        ScreenBaseTest()
        {
            ThreadManager::CreateInstance();
            FLoader = TRACKED_NEW ScreenLoader(FUpdater, FRenderer, ProjectScreen::Length, FQuit);
            FScreen = TRACKED_NEW RecordingScreen(FLoader, ProjectScreen::MainMenu, FLog);
        }
        // Teardown runs in reverse: the test's screen pointer is dropped, then the loader, then
        // the ThreadManager instance, which was created first.
        ~ScreenBaseTest() override
        {
            FScreen = nullptr;
            FLoader = nullptr;
            ThreadManager::DeleteInstance();
        }

    public:
        // Records each hook call as a string such as "1:Load:M"; Take hands the entries over in
        // call order.
        HookLog FLog;
        scopedptr<TestUpdater> FUpdater = TRACKED_NEW TestUpdater();
        scopedptr<TestRenderer> FRenderer = TRACKED_NEW TestRenderer();
        refptr<CountingListener> FQuit = TRACKED_NEW CountingListener();
        scopedptr<ScreenLoader> FLoader;
        // The loader also reaches this screen, since GetScreen returns the same pointer; tests
        // null this first so that destroying the loader releases the screen.
        safeptr<RecordingScreen> FScreen;
    };

    TEST_F(ScreenBaseTest, RegistersWithItsLoaderUnderItsId)
    {
        EXPECT_EQ(FLoader->GetScreen(ProjectScreen::MainMenu), FScreen.Get());
        EXPECT_EQ(FLoader->GetScreen(ProjectScreen::Piano), nullptr);
        EXPECT_FALSE(FScreen->IsThreadLoaded(ThreadType::Update));
        EXPECT_FALSE(FScreen->IsThreadLoaded(ThreadType::Render));
    }

    // After the update half loads, OnScreenLoad reports the missing render half; once both halves
    // are loaded, the load and unload hooks run without any report.
    TEST_F(ScreenBaseTest, FlagsFollowEachHalf)
    {
        FScreen->Load(FUpdater, FRenderer, ThreadType::Update);
        EXPECT_TRUE(FScreen->IsThreadLoaded(ThreadType::Update));
        EXPECT_FALSE(FScreen->IsThreadLoaded(ThreadType::Render));
        ExpectReports(TestSupport::ReportsOf([&] { FScreen->OnScreenLoad(); }), {{"Error", kScreen, "FRenderLoaded"}});
        FScreen->Load(FUpdater, FRenderer, ThreadType::Render);
        ExpectReports(TestSupport::ReportsOf([&] {
                          FScreen->OnScreenLoad();
                          FScreen->OnScreenUnload();
                      }),
                      {});
        FScreen->Unload(ThreadType::Render);
        FScreen->Unload(ThreadType::Update);
        EXPECT_FALSE(FScreen->IsThreadLoaded(ThreadType::Update));
        // The first OnLoad entry comes from the call that also reported, so a failed check does
        // not stop the hook from running.
        EXPECT_EQ(FLog.Take(), (std::vector<std::string>{"1:Load:M", "1:OnLoad:M", "1:Load:M", "1:OnLoad:M",
                                                         "1:OnUnload:M", "1:Unload:M", "1:Unload:M"}));
    }

    // Every case runs on the same fixture and screen, so each one must leave both halves unloaded
    // for the next case and for teardown.
    TEST_F(ScreenBaseTest, MisuseIsReported)
    {
        struct Case
        {
            char const* name;
            std::function<void(ScreenBaseTest&)> action;
            std::vector<Expected> reports;
        };
        std::vector<Case> const cases = {
            {"unload of an unloaded update half",
             [](ScreenBaseTest& t) { t.FScreen->Unload(ThreadType::Update); },
             {{"Error", kScreen, "FUpdateLoaded || parThread != ThreadType::Update"}}},
            {"unload of an unloaded render half",
             [](ScreenBaseTest& t) { t.FScreen->Unload(ThreadType::Render); },
             {{"Error", kScreen, "FRenderLoaded || parThread != ThreadType::Render"}}},
            {"on-unload with nothing loaded",
             [](ScreenBaseTest& t) { t.FScreen->OnScreenUnload(); },
             {{"Error", kScreen, "FUpdateLoaded"}, {"Error", kScreen, "FRenderLoaded"}}},
            {"a thread type that is neither",
             [](ScreenBaseTest& t) { EXPECT_FALSE(t.FScreen->IsThreadLoaded(ThreadType::Length)); },
             {{"Error", kScreen, "false"}}},
            {"second load of each half",
             [](ScreenBaseTest& t) {
                 // Each second load of a half gives one report, and the unloads afterwards bring
                 // the screen back to nothing loaded.
                 t.FScreen->Load(t.FUpdater, t.FRenderer, ThreadType::Update);
                 t.FScreen->Load(t.FUpdater, t.FRenderer, ThreadType::Update);
                 t.FScreen->Load(t.FUpdater, t.FRenderer, ThreadType::Render);
                 t.FScreen->Load(t.FUpdater, t.FRenderer, ThreadType::Render);
                 t.FScreen->Unload(ThreadType::Update);
                 t.FScreen->Unload(ThreadType::Render);
             },
             {{"Error", kScreen, "!FUpdateLoaded || parThread != ThreadType::Update"},
              {"Error", kScreen, "!FRenderLoaded || parThread != ThreadType::Render"}}},
        };
        for (Case const& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // SCOPED_TRACE puts the case name on any failure raised inside ExpectReports.
            ExpectReports(TestSupport::ReportsOf([&] { testCase.action(*this); }), testCase.reports);
        }
    }

    // Only the loader holds the screen once FScreen is nulled, so destroying the loader destroys a
    // screen with both halves still loaded and gets one report per half.
    TEST_F(ScreenBaseTest, DestroyingALoadedScreenReportsEachLoadedHalf)
    {
        FScreen->Load(FUpdater, FRenderer, ThreadType::Update);
        FScreen->Load(FUpdater, FRenderer, ThreadType::Render);
        FScreen = nullptr;
        ExpectReports(TestSupport::ReportsOf([&] { FLoader = nullptr; }),
                      {{"Error", kScreen, "!FUpdateLoaded"}, {"Error", kScreen, "!FRenderLoaded"}});
    }

    // A screen whose load hook takes a while and notes how many of its hooks
    // run at once.
    class SlowScreen : public RecordingScreen
    {
    public:
        using RecordingScreen::RecordingScreen;
        // FInside counts the VirtualLoad calls running right now; FMostInside keeps the highest
        // count seen.
        std::atomic<int> FInside{0};
        std::atomic<int> FMostInside{0};

    protected:
        void VirtualLoad(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread) override
        {
            int const inside = ++FInside;
            int most = FMostInside;
            // Raises FMostInside to inside only if it is larger; a failed compare_exchange_weak
            // reloads most, and the loop ends once another thread has stored an equal or higher
            // count.
            while (inside > most && !FMostInside.compare_exchange_weak(most, inside))
            {
            }
            // The pause widens the window in which a second hook could enter, so any overlap would
            // push the count to 2.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            RecordingScreen::VirtualLoad(parUpdater, parRenderer, parThread);
            --FInside;
        }
    };

    // Over 20 rounds, two threads load the halves of one screen at once; a high-water mark of 1
    // means the two load hooks never ran at the same time.
    TEST_F(ScreenBaseTest, TheTwoHalvesOfOneScreenLoadOneAfterTheOther)
    {
        safeptr<SlowScreen> slow = TRACKED_NEW SlowScreen(FLoader, ProjectScreen::Piano, FLog);
        for (int round = 0; round < 20; ++round)
        {
            std::thread update([&] { slow->Load(FUpdater, FRenderer, ThreadType::Update); });
            std::thread render([&] { slow->Load(FUpdater, FRenderer, ThreadType::Render); });
            update.join();
            render.join();
            EXPECT_TRUE(slow->IsThreadLoaded(ThreadType::Update));
            EXPECT_TRUE(slow->IsThreadLoaded(ThreadType::Render));
            slow->Unload(ThreadType::Update);
            slow->Unload(ThreadType::Render);
        }
        EXPECT_EQ(slow->FMostInside, 1);
        // Both halves are unloaded at the end of every round, so releasing the screen here gives
        // no report.
        slow = nullptr;
    }
} // namespace
} // namespace ScreenTests
