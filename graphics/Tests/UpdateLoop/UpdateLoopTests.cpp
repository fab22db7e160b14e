// The update loop: step period by speed factor, the grid that paces the
// steps and the sleeper that waits for them (shared with the render loop),
// the wake that ends a real wait, the body of a step (queues, updatables,
// quit, pause), the order of Init and Stop, and the loop's pace on a
// scripted clock and in real time.
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/LoopPacer.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Sources/Timer.h"
#include "utility/Tests/Thread/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h> // for SYS_futex
#include <unistd.h>      // for gettid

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

// Each scenario feeds the pacer a run of clock readings from a grid started
// at 0 with a catch-up bound of 100000 microseconds, and checks at every
// reading whether a step is taken and where the grid then stands.
TEST(LoopPacerTest, StepsKeepToTheGrid)
{
    constexpr unsigned long long kStart = 0;
    constexpr unsigned long long kNever = std::numeric_limits<unsigned long long>::max();
    // A time of day that stepped back before the grid's start.
    constexpr unsigned long long kBeforeStart = kStart - 3000000;
    struct Reading
    {
        unsigned long long now;
        unsigned long long period;
        bool step;
        unsigned long long lastDue;
    };
    struct Scenario
    {
        char const* name;
        std::vector<Reading> readings;
    };
    Scenario const scenarios[] = {
        {"on time",
         {{9999, 10000, false, 0},
          {10000, 10000, true, 10000},
          {19999, 10000, false, 10000},
          {20000, 10000, true, 20000},
          {30004, 10000, true, 30000}}},
        {"a late step is made up by the next coming sooner",
         {{13000, 10000, true, 10000}, {19999, 10000, false, 10000}, {20000, 10000, true, 20000}}},
        {"steps missed within the bound follow at once",
         {{45000, 10000, true, 10000},
          {45000, 10000, true, 20000},
          {45000, 10000, true, 30000},
          {45000, 10000, true, 40000},
          {45000, 10000, false, 40000},
          {50000, 10000, true, 50000}}},
        {"a step late by the bound exactly is still made up",
         {{110000, 10000, true, 10000}, {110000, 10000, true, 20000}}},
        {"a stall beyond the bound restarts the grid without a burst",
         {{110001, 10000, true, 110001},
          {110001, 10000, false, 110001},
          {120000, 10000, false, 110001},
          {120001, 10000, true, 120001}}},
        {"a clock stepped back runs a step at once and restarts the grid",
         {{10000, 10000, true, 10000},
          {9000, 10000, true, 9000},
          {18999, 10000, false, 9000},
          {19000, 10000, true, 19000}}},
        {"a clock stepped back before the start does not freeze the loop",
         {{kBeforeStart, 10000, true, kBeforeStart},
          {kBeforeStart + 9999, 10000, false, kBeforeStart},
          {kBeforeStart + 10000, 10000, true, kBeforeStart + 10000}}},
        {"a longer period applies from the last due time",
         {{10500, 10000, true, 10000}, {29999, 20000, false, 10000}, {30000, 20000, true, 30000}}},
        {"a shorter period applies from the last due time",
         {{10000, 10000, true, 10000},
          {12499, 2500, false, 10000},
          {12500, 2500, true, 12500},
          {14000, 2500, false, 12500}}},
        {"a period of 0 steps at every test",
         {{0, 0, true, 0}, {0, 0, true, 0}, {7, 0, true, 0}, {100001, 0, true, 100001}}},
        {"the largest period holds the steps, even across a clock step",
         {{5000000, kNever, false, 0},
          {kBeforeStart, kNever, false, 0},
          {kStart - 1, kNever, false, 0},
          {kStart + 10000000, 10000, true, 10000000},
          {kStart + 10000000, 10000, false, 10000000}}},
    };
    for (Scenario const& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        LoopPacer pacer(kStart, 100000);
        for (Reading const& reading : scenario.readings)
        {
            SCOPED_TRACE(reading.now);
            // The wait the loop would sleep ends when TakeStep would step.
            EXPECT_EQ(pacer.UsecUntilDue(reading.now, reading.period) == 0, reading.step);
            EXPECT_EQ(pacer.TakeStep(reading.now, reading.period), reading.step);
            EXPECT_EQ(pacer.LastDueUsec(), reading.lastDue);
        }
    }
}

// Without catch-up (the render loop's frames): any late step restarts the
// grid, so the next is a whole period after it; the wait counts down to the
// next due time.
TEST(LoopPacerTest, WithoutCatchUpALateStepIsNotMadeUp)
{
    constexpr unsigned long long kNever = std::numeric_limits<unsigned long long>::max();
    struct Reading
    {
        unsigned long long now;
        unsigned long long period;
        unsigned long long until; // before the test
        bool step;
        unsigned long long lastDue;
    };
    Reading const readings[] = {
        {0, 10000, 10000, false, 0},        {9999, 10000, 1, false, 0},
        {10000, 10000, 0, true, 10000},                                     // on time: the grid holds
        {15000, 10000, 5000, false, 10000}, {20001, 10000, 0, true, 20001}, // late by 1: the grid restarts
        {30000, 10000, 1, false, 20001},                                    // where the old grid had a step
        {30001, 10000, 0, true, 30001},     {55000, 10000, 0, true, 55000}, // late by more than a period
        {60000, 10000, 5000, false, 55000}, {60000, kNever, kNever, false, 55000},
        {60000, 0, 0, true, 60000},
    };
    LoopPacer pacer(0, 0);
    for (Reading const& reading : readings)
    {
        SCOPED_TRACE(reading.now);
        EXPECT_EQ(pacer.UsecUntilDue(reading.now, reading.period), reading.until);
        EXPECT_EQ(pacer.TakeStep(reading.now, reading.period), reading.step);
        EXPECT_EQ(pacer.LastDueUsec(), reading.lastDue);
    }
}

// A wake that came while the loop was not waiting ends its next wait before
// it starts, once; long waits are cut to the longest sleep.
TEST(LoopSleeperTest, WaitsAreBoundedAndEndedByAWake)
{
    static std::vector<unsigned long long> slept;
    slept.clear();
    LoopSleeper::SetSleep([](unsigned long long parUsec) { slept.push_back(parUsec); });
    LoopSleeper sleeper;
    sleeper.SleepFor(0);
    sleeper.SleepFor(5000);
    sleeper.SleepFor(std::numeric_limits<unsigned long long>::max());
    sleeper.Wake();
    sleeper.SleepFor(5000); // woken before: no wait
    sleeper.SleepFor(7000); // the wake was used up
    LoopSleeper::SetSleep(nullptr);
    EXPECT_EQ(slept, (std::vector<unsigned long long>{5000, LoopSleeper::LongestSleepUsec, 7000}));
}

// The real wait, on a sleeper allowed a minute (the loops cut their waits to
// LongestSleepUsec, so a lost wake-up there only costs a short wait): a wake
// must end the wait at once, so a lost one shows as a wait of the whole
// minute against a bound of half of it.
constexpr unsigned long long kLongWaitUsec = 60000000;
constexpr auto kAtOnce = std::chrono::microseconds(kLongWaitUsec / 2);

// Whether thread parTid of this process sleeps in a futex wait on a word
// inside parObject, as /proc shows a thread blocked in a system call: its
// number, then its arguments in hexadecimal, the futex word first.
template <class T>
bool BlocksOnFutexIn(pid_t parTid, T const& parObject)
{
    std::ifstream file("/proc/self/task/" + std::to_string(parTid) + "/syscall");
    long number = -1;
    std::uintptr_t word = 0;
    // A running thread shows "running", which reads as no number.
    if (!(file >> number >> std::hex >> word))
        return false;
    auto const begin = reinterpret_cast<std::uintptr_t>(&parObject);
    return number == SYS_futex && word >= begin && word < begin + sizeof(T);
}

TEST(LoopSleeperTest, AWakeEndsARealWaitUnderWay)
{
    LoopSleeper sleeper(kLongWaitUsec);
    std::atomic<pid_t> sleeperTid{0};
    std::chrono::steady_clock::duration waited{};
    std::thread sleeping([&] {
        sleeperTid = gettid();
        auto const start = std::chrono::steady_clock::now();
        sleeper.SleepFor(kLongWaitUsec);
        waited = std::chrono::steady_clock::now() - start;
    });
    // The wake must come once the sleeper waits on its condition: blocked in
    // a futex wait on a word of the sleeper, which can only be that wait (the
    // sleeper's mutex is free until Wake). The wake-up is then due to the
    // notification alone.
    auto const limit = std::chrono::steady_clock::now() + kAtOnce / 2;
    bool blocked = false;
    while (!blocked && std::chrono::steady_clock::now() < limit)
    {
        blocked = sleeperTid != 0 && BlocksOnFutexIn(sleeperTid, sleeper);
        if (!blocked)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(blocked) << "thread " << sleeperTid << " never showed a wait on the sleeper in /proc";
    sleeper.Wake();
    sleeping.join();
    EXPECT_LT(waited, kAtOnce);
}

TEST(LoopSleeperTest, AWakeBeforeARealWaitEndsItBeforeItStarts)
{
    LoopSleeper sleeper(kLongWaitUsec);
    sleeper.Wake();
    auto const start = std::chrono::steady_clock::now();
    sleeper.SleepFor(kLongWaitUsec);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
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

// The loop on a scripted time of day and a scripted sleeper: every reading
// of the clock moves it on by gPoll microseconds, as a slow reading on a
// loaded machine would, a wait moves it on by the time waited, and the step
// chosen by the case moves it further (forwards or back). Nothing really
// sleeps.
namespace ScriptedClock
{
    constexpr long long kBase = 1700000000ll * 1000000ll;
    long long gPoll = 700;
    long long gNow = 0;
    long long gFirstReading = -1;
    long long gReadings = 0;
    std::vector<unsigned long long> gSleeps;
    // Runs after each wait, given how many there were; may end the loop.
    std::function<void(int)> gAfterSleep;
    AUpdater* gLoop = nullptr;

    timeval Read()
    {
        gNow += gPoll;
        if (gFirstReading < 0)
            gFirstReading = gNow;
        // A loop that stopped stepping must not hang the test.
        if (++gReadings == 10000000 && gLoop != nullptr)
            gLoop->Quit();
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
            gAfterSleep(static_cast<int>(gSleeps.size()));
    }

    void Reset(long long parPoll, AUpdater* parLoop)
    {
        gPoll = parPoll;
        gNow = 0;
        gFirstReading = -1;
        gReadings = 0;
        gSleeps.clear();
        gAfterSleep = nullptr;
        gLoop = parLoop;
    }

    // Runs parRun with the scripted clock and sleeper in place.
    void With(std::function<void()> const& parRun)
    {
        Timer::SetClock(&Read);
        LoopSleeper::SetSleep(&Sleep);
        parRun();
        LoopSleeper::SetSleep(nullptr);
        Timer::SetClock(nullptr);
        gLoop = nullptr;
        gAfterSleep = nullptr;
    }
} // namespace ScriptedClock

// Steps must stay on the grid of 10000-microsecond periods from the loop's
// start: a loop that restarted its wait when it noticed a step would slip by
// a reading at every step.

TEST_F(UpdateLoopTest, StepsKeepToTheGridOfAScriptedClock)
{
    using namespace ScriptedClock;
    constexpr long long kPeriod = 10000;
    constexpr int kJumpStep = 50;
    constexpr int kSteps = 100;
    struct Case
    {
        char const* name;
        long long jump;
        // From this step on, steps are due on a grid again.
        int backOnGrid;
        // Whether that grid restarted at the step after the jump, or is the
        // grid from the start (the lost time was made up).
        bool restarted;
    };
    Case const cases[] = {
        {"no jump", 0, kJumpStep + 1, false},
        {"a short stall is made up", 50000, kJumpStep + 6, false},
        {"a long stall restarts the grid", 1000000, kJumpStep + 1, true},
        {"a clock stepped back restarts the grid", -1000000, kJumpStep + 1, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset(700, FUpdater.Get());
        std::vector<long long> stepTimes;
        auto stepper = std::make_unique<CountingUpdatable>(FUpdater.Get(), [&](int parStep) {
            stepTimes.push_back(gNow);
            if (parStep == kJumpStep)
                gNow += c.jump;
            return parStep == kSteps;
        });
        With([this] { RunLoop(); });
        stepper.reset();
        FUpdater->Stop();
        FUpdater = TRACKED_NEW TestUpdater();
        FUpdater->Init(FListener.Get());
        ASSERT_EQ(stepTimes.size(), static_cast<size_t>(kSteps));

        // Step k (from 1) is due k periods after the start and runs at the
        // first reading from then on.
        long long const start = gFirstReading;
        for (int k = 1; k <= kJumpStep; ++k)
        {
            long long const late = stepTimes[k - 1] - (start + k * kPeriod);
            EXPECT_TRUE(late >= 0 && late <= gPoll) << "step " << k << " late by " << late;
        }
        // The step after the jump runs at the next reading, however far the
        // clock moved; until the grid is reached again the steps follow at
        // every reading.
        if (c.jump != 0)
        {
            EXPECT_EQ(stepTimes[kJumpStep], stepTimes[kJumpStep - 1] + c.jump + gPoll);
        }
        for (int k = kJumpStep + 2; k < c.backOnGrid; ++k)
            EXPECT_EQ(stepTimes[k - 1], stepTimes[k - 2] + gPoll) << "step " << k;
        long long const origin = c.restarted ? stepTimes[kJumpStep] - (kJumpStep + 1) * kPeriod : start;
        for (int k = c.backOnGrid; k <= kSteps; ++k)
        {
            long long const late = stepTimes[k - 1] - (origin + k * kPeriod);
            EXPECT_TRUE(late >= 0 && late <= gPoll) << "step " << k << " late by " << late;
        }
    }
}

// The loop's pace, case by case, on the scripted clock and sleeper: each
// reading of the clock takes 20 microseconds, a wait takes the time asked
// for. A step runs at the first reading at or after its due time, so an
// on-time step is 20 microseconds late. The updatable records when it is
// called and may make its step take longer, move the clock back or change
// the speed; a wait may pause, unpause or quit the loop, as another thread
// would. Every due step must run, none early, with one wait before each
// step that is not late: the loop neither spins nor oversleeps.
TEST_F(UpdateLoopTest, PacingOnAScriptedClockAndSleeper)
{
    using namespace ScriptedClock;
    constexpr unsigned long long kLongest = LoopSleeper::LongestSleepUsec;
    struct Case
    {
        char const* name;
        float speed;
        // Steps whose updatable call ends the loop (0: a wait ends it).
        int steps;
        // Runs in the updatable's call of the given step (from 1).
        std::function<void(int, TestUpdater&)> atStep;
        // Runs after the given wait (from 1).
        std::function<void(int, TestUpdater&)> afterSleep;
        // When the updatable was called, from the loop's first reading.
        std::vector<long long> calls;
        std::size_t sleeps;
        unsigned long long longestSleep;
    };
    auto const none = [](int, TestUpdater&) {};
    Case const cases[] = {
        {"on time", 1.0f, 4, none, none, {10020, 20020, 30020, 40020}, 4, 9980},
        {"a late step is made up by the next coming sooner",
         1.0f,
         4,
         [](int parStep, TestUpdater&) { gNow += parStep == 2 ? 13000 : 0; },
         none,
         {10020, 20020, 33040, 40020},
         3,
         9980},
        {"a step late beyond the catch-up bound restarts the grid",
         1.0f,
         4,
         [](int parStep, TestUpdater&) { gNow += parStep == 2 ? 150000 : 0; },
         none,
         {10020, 20020, 170040, 180060},
         3,
         9980},
        {"a clock stepped back runs a step at once and restarts the grid",
         1.0f,
         4,
         [](int parStep, TestUpdater&) { gNow -= parStep == 2 ? 1000000 : 0; },
         none,
         {10020, 20020, -979960, -969940},
         3,
         9980},
        {"a halved speed doubles the next wait",
         1.0f,
         4,
         [](int parStep, TestUpdater& parLoop) {
             if (parStep == 2)
                 parLoop.SetSpeed(0.5f);
         },
         none,
         {10020, 20020, 40020, 60020},
         4,
         19960},
        {"a doubled speed halves the next wait",
         1.0f,
         4,
         [](int parStep, TestUpdater& parLoop) {
             if (parStep == 2)
                 parLoop.SetSpeed(2.0f);
         },
         none,
         {10020, 20020, 25020, 30020},
         4,
         9980},
        {"a period of 0 steps at every reading without waiting", 20000.0f, 4, none, none, {20, 40, 60, 80}, 0, 0},
        {"a long period is waited in bounded sleeps", 1.0f / 64.0f, 2, none, none, {640020, 1280020}, 14, kLongest},
        {"a quit during a wait ends the loop without another wait",
         0.0f,
         0,
         none,
         [](int parSleep, TestUpdater& parLoop) {
             if (parSleep == 3)
                 parLoop.Quit();
         },
         {},
         3,
         kLongest},
        {"a pause and an unpause during waits rest the steps in between, on time",
         1.0f,
         3,
         none,
         [](int parSleep, TestUpdater& parLoop) {
             if (parSleep == 1)
                 parLoop.Pause();
             if (parSleep == 3)
                 parLoop.Unpause();
         },
         {30020, 40020, 50020},
         5,
         9980},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestUpdater& loop = *FUpdater.Get();
        Reset(20, &loop);
        gAfterSleep = [&](int parSleep) { c.afterSleep(parSleep, loop); };
        loop.SetSpeed(c.speed);
        std::vector<long long> calls;
        auto stepper = std::make_unique<CountingUpdatable>(&loop, [&](int parCall) {
            calls.push_back(gNow - gFirstReading);
            c.atStep(parCall, loop);
            return parCall == c.steps;
        });
        ThreadTest::ReportCapture reports; // the factor of 0 is reported
        With([this] { RunLoop(); });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(gSleeps.size(), c.sleeps);
        EXPECT_EQ(gSleeps.empty() ? 0 : *std::max_element(gSleeps.begin(), gSleeps.end()), c.longestSleep);
        stepper.reset();
        FUpdater->Stop();
        FUpdater = TRACKED_NEW TestUpdater();
        FUpdater->Init(FListener.Get());
    }
}

// Real time. The loop waits on the real clock and never steps early: over a run of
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
    // Step 1, due 10000 microseconds after the start, begins with the item
    // that halves the factor; step 2 is then due 20000 microseconds after
    // step 1 was due, 30000 after the start (20000 if the old factor still
    // applied). Steps are never early, but a late step 1 is made up by a
    // shorter wait, so only the time from the start is certain.
    std::chrono::steady_clock::time_point secondStep;
    CountingUpdatable stamp(FUpdater.Get(), [&secondStep](int parStep) {
        secondStep = std::chrono::steady_clock::now();
        return parStep == 2;
    });
    ISynchronisationItem::Post(TRACKED_NEW UpdateItem([this] { FUpdater->SetSpeed(FUpdater->Speed() / 2.0f); }));
    auto const start = std::chrono::steady_clock::now();
    RunLoop();
    ASSERT_EQ(stamp.calls, 2);
    double const sinceStart = std::chrono::duration<double, std::micro>(secondStep - start).count();
    EXPECT_GE(sinceStart, 29000.0); // +1000: two clocks
    EXPECT_EQ(FListener->calls, 1);
}
} // namespace
