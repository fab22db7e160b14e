// The update loop: step period by speed factor, the body of a step (queues,
// updatables, quit, pause), the order of Init and Stop, and the loop's pace
// in real time.
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Tests/Thread/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

using namespace Global;

namespace
{
constexpr unsigned long long kNoStep = std::numeric_limits<unsigned long long>::max();

TEST(UpdateLoopPeriodTest, PeriodFollowsTheSpeedFactor)
{
    struct Case
    {
        float speed;
        unsigned long long period;
    };
    Case const cases[] = {
        {1.0f, 10000},
        {2.0f, 5000},
        {0.5f, 20000},
        {4.0f, 2500},
        {3.0f, 3333}, // truncated, not rounded
        {8192.0f, 1},
        {10000.0f, 1},
        {10001.0f, 0}, // above 10000: a step at every test
        {1.0e9f, 0},
        {1.0f / 1048576.0f, 10485760000ull},
        {6.0e-16f, static_cast<unsigned long long>(10000.0f / 6.0e-16f)}, // still fits
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.speed);
        ThreadTest::ReportCapture reports;
        EXPECT_EQ(AUpdater::StepPeriod(c.speed), c.period);
        EXPECT_EQ(reports.Total(), 0);
    }
}

TEST(UpdateLoopPeriodTest, FactorsWithoutACountablePeriodAreReportedAndBounded)
{
    float const cases[] = {0.0f,
                           -0.0f,
                           -1.0f,
                           -20000.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::denorm_min(),
                           5.0e-16f, // the period no longer fits 64 bits
                           -std::numeric_limits<float>::infinity()};
    for (float speed : cases)
    {
        SCOPED_TRACE(speed);
        ThreadTest::ReportCapture reports;
        EXPECT_EQ(AUpdater::StepPeriod(speed), kNoStep);
        EXPECT_EQ(reports.Count("Warning", "parSpeed > 0.0f && period < kPeriodLimit"), 1);
        EXPECT_EQ(reports.Total(), 1);
    }
}

// ---------------------------------------------------------------------------

class TestUpdater : public AUpdater
{
public:
    std::function<void()> onInit;
    std::function<void()> onStop;

    void SetSpeed(float parSpeed) { FSpeed = parSpeed; }
    float Speed() const { return FSpeed; }

protected:
    void VirtualInit() override
    {
        if (onInit)
            onInit();
    }
    void VirtualStop() override
    {
        if (onStop)
            onStop();
    }
};

class CountingListener : public IListener
{
public:
    CountingListener(std::function<void()> parOnCall, std::atomic<bool>* parDeleted = nullptr)
        : FOnCall(std::move(parOnCall))
        , FDeleted(parDeleted)
    {
    }
    ~CountingListener() override
    {
        if (FDeleted != nullptr)
            *FDeleted = true;
    }
    void Call() override
    {
        ++calls;
        if (FOnCall)
            FOnCall();
    }
    std::atomic<int> calls{0};

private:
    std::function<void()> FOnCall;
    std::atomic<bool>* FDeleted;
};

// Counts its steps; asks to quit at the steps that parQuitAt picks.
class CountingUpdatable : public AUpdatable
{
public:
    CountingUpdatable(AUpdater* parUpdater, std::function<bool(int)> parQuitAt = nullptr)
        : AUpdatable(parUpdater)
        , FQuitAt(std::move(parQuitAt))
    {
    }
    bool Update() override
    {
        int const step = ++calls;
        return FQuitAt && FQuitAt(step);
    }
    std::atomic<int> calls{0};

private:
    std::function<bool(int)> FQuitAt;
};

// Runs its function on the update thread at the next step.
template <class Base>
class FunctionItem : public Base
{
public:
    explicit FunctionItem(std::function<void()> parFunction)
        : FFunction(std::move(parFunction))
    {
    }
    void VirtualExecute() override { FFunction(); }

private:
    std::function<void()> FFunction;
};
using UpdateItem = FunctionItem<ISynchronisationItemToUpdate>;
using PriorityUpdateItem = FunctionItem<IPrioritySynchronisationItemToUpdate>;

class UpdateLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        FListener = TRACKED_NEW CountingListener([this] { FUpdater->Quit(); });
        FUpdater = TRACKED_NEW TestUpdater();
        FUpdater->Init(FListener.Get());
    }

    void TearDown() override
    {
        if (FUpdater != nullptr)
            FUpdater->Stop();
        FListener = nullptr;
        FUpdater = nullptr;
        ThreadManager::DeleteInstance();
    }

    // Runs the loop on a thread registered as the update thread.
    void RunLoop()
    {
        std::thread update([this] {
            ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
            FUpdater->Run();
            ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
        });
        update.join();
    }

    refptr<CountingListener> FListener;
    scopedptr<TestUpdater> FUpdater;
};

TEST_F(UpdateLoopTest, AnUpdatableAskingToQuitEndsTheStepAndCallsTheListenerOnce)
{
    // A asks to quit at its third step: B and C are not called in that step.
    CountingUpdatable a(FUpdater.Get(), [](int parStep) { return parStep == 3; });
    CountingUpdatable b(FUpdater.Get());
    CountingUpdatable c(FUpdater.Get());
    FUpdater->SetSpeed(100.0f); // 100 microseconds per step keeps the test short
    RunLoop();
    EXPECT_EQ(a.calls, 3);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(FListener->calls, 1);
}

TEST_F(UpdateLoopTest, RenderItemsBuiltByTheQuitListenerReachTheRenderThread)
{
    // The listener builds a render item on the update thread without posting
    // it, then ends the loop: no later step hands it over, so the loop must
    // before its thread stops. The render loop would otherwise wait for its
    // priority queue for ever.
    PrioritySynchronisationManagerToRender::CreateInstance();
    std::atomic<bool> ran{false};
    refptr<CountingListener> listener = TRACKED_NEW CountingListener([this, &ran] {
        TRACKED_NEW FunctionItem<IPrioritySynchronisationItemToRender>([&ran] { ran = true; });
        FUpdater->Quit();
    });
    FUpdater->Stop();
    FUpdater = TRACKED_NEW TestUpdater();
    FUpdater->Init(listener.Get());
    CountingUpdatable quitter(FUpdater.Get(), [](int) { return true; });
    FUpdater->SetSpeed(100.0f);
    RunLoop();
    EXPECT_EQ(listener->calls, 1);
    PrioritySynchronisationManagerToRender::GetInstance()->ExecuteAll();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(PrioritySynchronisationManagerToRender::GetInstance()->IsEmpty());
    PrioritySynchronisationManagerToRender::DeleteInstance();
}

TEST_F(UpdateLoopTest, AQuitRequestAfterQuitDoesNotCallTheListenerAgain)
{
    ThreadTest::Worker update(ThreadType::Update);
    CountingUpdatable quitter(FUpdater.Get(), [](int) { return true; });
    FUpdater->Quit();
    bool asked = false;
    update.Run([&] { asked = FUpdater->Update(); });
    EXPECT_TRUE(asked);
    // Run returns at once: quitting, and nothing waits in the priority queue.
    update.Run([&] { FUpdater->Run(); });
    EXPECT_EQ(FListener->calls, 0);
    EXPECT_EQ(quitter.calls, 1);
}

TEST_F(UpdateLoopTest, AfterQuitOnlyThePriorityQueueKeepsTheLoopGoing)
{
    ThreadTest::Worker update(ThreadType::Update);
    std::atomic<int> normalRuns{0};
    std::atomic<int> priorityRuns{0};
    CountingUpdatable counter(FUpdater.Get());
    FUpdater->SetSpeed(100.0f);

    // Quitting with only a normal item waiting: no step at all.
    ISynchronisationItem::Post(TRACKED_NEW UpdateItem([&] { ++normalRuns; }));
    FUpdater->Quit();
    update.Run([&] { FUpdater->Run(); });
    EXPECT_EQ(normalRuns, 0);
    EXPECT_EQ(counter.calls, 0);

    // With a priority item waiting, steps go on until it has run.
    ISynchronisationItem::Post(TRACKED_NEW PriorityUpdateItem([&] { ++priorityRuns; }));
    update.Run([&] { FUpdater->Run(); });
    EXPECT_EQ(priorityRuns, 1);
    EXPECT_EQ(normalRuns, 1);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(UpdateLoopTest, PauseAndUnpauseFromPriorityItems)
{
    ThreadTest::Worker update(ThreadType::Update);
    CountingUpdatable counter(FUpdater.Get());
    std::atomic<int> normalRuns{0};
    auto step = [&] { update.Run([&] { FUpdater->Update(); }); };

    // A priority item pauses the loop: its own step calls no updatable.
    ISynchronisationItem::Post(TRACKED_NEW PriorityUpdateItem([&] { FUpdater->Pause(); }));
    step();
    EXPECT_TRUE(FUpdater->IsPaused());
    EXPECT_EQ(counter.calls, 0);

    // While paused, normal items wait and updatables rest; pausing again
    // with an item waiting reports both.
    ISynchronisationItem::Post(TRACKED_NEW UpdateItem([&] { ++normalRuns; }));
    {
        ThreadTest::ReportCapture reports;
        ISynchronisationItem::Post(TRACKED_NEW PriorityUpdateItem([&] { FUpdater->Pause(); }));
        step();
        EXPECT_EQ(reports.Count("Warning", "!FIsPaused"), 1);
        EXPECT_EQ(reports.Count("Warning", "FSynchronisationManager->IsEmpty()"), 1);
        EXPECT_EQ(reports.Total(), 2);
    }
    step();
    EXPECT_EQ(normalRuns, 0);
    EXPECT_EQ(counter.calls, 0);

    // A step that starts paused stays idle even if its priority item
    // unpauses; the next step runs everything.
    ISynchronisationItem::Post(TRACKED_NEW PriorityUpdateItem([&] { FUpdater->Unpause(); }));
    step();
    EXPECT_FALSE(FUpdater->IsPaused());
    EXPECT_EQ(normalRuns, 0);
    EXPECT_EQ(counter.calls, 0);
    step();
    EXPECT_EQ(normalRuns, 1);
    EXPECT_EQ(counter.calls, 1);

    ThreadTest::ReportCapture reports;
    FUpdater->Unpause();
    EXPECT_EQ(reports.Count("Warning", "FIsPaused"), 1);
    EXPECT_FALSE(FUpdater->IsPaused());
}

TEST_F(UpdateLoopTest, UpdatablesAreSteppedInRegistrationOrderAndLeaveInOrder)
{
    ThreadTest::Worker update(ThreadType::Update);
    std::string order;
    class Named : public AUpdatable
    {
    public:
        Named(AUpdater* parUpdater, std::string* parOrder, char parName)
            : AUpdatable(parUpdater)
            , FOrder(parOrder)
            , FName(parName)
        {
        }
        bool Update() override
        {
            *FOrder += FName;
            return false;
        }

    private:
        std::string* FOrder;
        char FName;
    };
    auto a = std::make_unique<Named>(FUpdater.Get(), &order, 'A');
    auto b = std::make_unique<Named>(FUpdater.Get(), &order, 'B');
    auto c = std::make_unique<Named>(FUpdater.Get(), &order, 'C');
    update.Run([&] { FUpdater->Update(); });
    b.reset();
    update.Run([&] { FUpdater->Update(); });
    EXPECT_EQ(order, "ABCAC");

    // An updatable of another updater is unknown here.
    TestUpdater other;
    {
        Named stranger(&other, &order, 'S');
        ThreadTest::ReportCapture reports;
        FUpdater->RemoveUpdatable(&stranger);
        EXPECT_EQ(reports.Count("Error", "it != FUpdateList.end()"), 1);
        EXPECT_EQ(reports.Total(), 1);
    }
    update.Run([&] { FUpdater->Update(); });
    EXPECT_EQ(order, "ABCACAC");
}

TEST_F(UpdateLoopTest, InitAndStopKeepTheirOrder)
{
    // A fresh updater, watched by its hooks.
    std::atomic<bool> listenerDeleted{false};
    bool queuesAtInit = true;
    bool queuesAtStop = true;
    bool listenerGoneAtStop = false;
    scopedptr<TestUpdater> updater = TRACKED_NEW TestUpdater();
    FUpdater->Stop();
    FUpdater = nullptr;
    updater->onInit = [&] {
        queuesAtInit =
            SynchronisationManagerToUpdate::HasInstance() || PrioritySynchronisationManagerToUpdate::HasInstance();
    };
    updater->onStop = [&] {
        queuesAtStop =
            SynchronisationManagerToUpdate::HasInstance() || PrioritySynchronisationManagerToUpdate::HasInstance();
        listenerGoneAtStop = listenerDeleted;
    };
    updater->Init(TRACKED_NEW CountingListener(nullptr, &listenerDeleted));
    EXPECT_FALSE(queuesAtInit);
    EXPECT_TRUE(SynchronisationManagerToUpdate::HasInstance());
    EXPECT_TRUE(PrioritySynchronisationManagerToUpdate::HasInstance());

    CountingUpdatable left(updater.Get());
    {
        ThreadTest::ReportCapture reports;
        updater->Stop();
        EXPECT_EQ(reports.Count("Error", "FUpdateList.empty()"), 1);
        EXPECT_EQ(reports.Total(), 1);
    }
    EXPECT_FALSE(queuesAtStop);
    EXPECT_TRUE(listenerGoneAtStop);
}

// Real time. The loop spins on the clock and never steps early: over a run of
// E microseconds it makes at most E / period steps (the first one period
// after the start). It may make fewer on a loaded machine (or under a
// sanitizer), so the lower bound only tells a running loop from a stalled one.
TEST_F(UpdateLoopTest, StepsKeepThePeriodInRealTime)
{
    FUpdater->Stop();
    FUpdater = nullptr;
    struct Case
    {
        float speed;
        double period;
    };
    for (Case const c : {Case{1.0f, 10000.0}, Case{4.0f, 2500.0}, Case{0.5f, 20000.0}})
    {
        SCOPED_TRACE(c.speed);
        FUpdater = TRACKED_NEW TestUpdater();
        FUpdater->Init(FListener.Get());
        FUpdater->SetSpeed(c.speed);
        auto counter = std::make_unique<CountingUpdatable>(FUpdater.Get());
        std::thread quitter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            FUpdater->Quit();
        });
        auto const start = std::chrono::steady_clock::now();
        RunLoop();
        double const elapsed =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        quitter.join();
        double const most = elapsed / c.period;
        EXPECT_LE(counter->calls, static_cast<int>(most) + 1); // +1: two clocks
        EXPECT_GE(counter->calls, static_cast<int>(most * 0.2));
        counter.reset();
        FUpdater->Stop();
        FUpdater = nullptr;
    }
}

TEST_F(UpdateLoopTest, AFactorOfZeroHoldsTheStepsAndIsReportedOnce)
{
    // The loop tests the clock a great many times meanwhile; the factor is
    // reported once, and quitting still ends the loop.
    CountingUpdatable counter(FUpdater.Get());
    FUpdater->SetSpeed(0.0f);
    std::thread quitter([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FUpdater->Quit();
    });
    ThreadTest::ReportCapture reports;
    RunLoop();
    quitter.join();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(reports.Count("Warning", "parSpeed > 0.0f && period < kPeriodLimit"), 1);
    EXPECT_EQ(reports.Total(), 1);
}

TEST_F(UpdateLoopTest, ASpeedHalvedByAnItemDoublesTheNextWait)
{
    // Step 1 begins with the item that halves the factor; step 2 must then
    // start 20000 microseconds after step 1 started, not 10000.
    std::chrono::steady_clock::time_point firstStep;
    std::chrono::steady_clock::time_point secondStep;
    CountingUpdatable stamp(FUpdater.Get(), [&secondStep](int parStep) {
        secondStep = std::chrono::steady_clock::now();
        return parStep == 2;
    });
    ISynchronisationItem::Post(TRACKED_NEW UpdateItem([this, &firstStep] {
        firstStep = std::chrono::steady_clock::now();
        FUpdater->SetSpeed(FUpdater->Speed() / 2.0f);
    }));
    RunLoop();
    ASSERT_EQ(stamp.calls, 2);
    double const gap = std::chrono::duration<double, std::micro>(secondStep - firstStep).count();
    EXPECT_GE(gap, 19000.0); // about 10000 if the old factor still applied
    EXPECT_EQ(FListener->calls, 1);
}
} // namespace
