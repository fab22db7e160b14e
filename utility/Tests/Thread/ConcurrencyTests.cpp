// Work items crossing between two real threads: items that are still being
// built or destroyed while the other thread runs passes, and both threads
// posting thousands of items to each other.
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Tests/Thread/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace Global;

namespace
{
class ConcurrencyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        SynchronisationManagerToUpdate::CreateInstance();
        PrioritySynchronisationManagerToUpdate::CreateInstance();
    }

    void TearDown() override
    {
        PrioritySynchronisationManagerToUpdate::DeleteInstance();
        SynchronisationManagerToUpdate::DeleteInstance();
        SynchronisationManagerToRender::DeleteInstance();
        PrioritySynchronisationManagerToRender::DeleteInstance();
        ThreadManager::DeleteInstance();
    }

public:
    // Runs parBody on a thread registered as the update thread, while this
    // (render) thread runs passes of the normal render queue in a tight loop.
    // parBody returns once the passes may stop. parBetweenPasses runs on
    // this thread between two passes.
    template <class Body>
    void WhileRenderPasses(Body parBody, std::function<void()> const& parBetweenPasses = nullptr)
    {
        std::atomic<bool> done{false};
        std::thread update([&] {
            ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
            parBody();
            ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
            done = true;
        });
        while (!done)
        {
            SynchronisationManagerToRender::GetInstance()->ExecuteAll();
            FPasses.fetch_add(1);
            if (parBetweenPasses)
                parBetweenPasses();
        }
        update.join();
    }

    // Waits on the calling thread until the render thread has run parCount
    // more passes.
    void WaitForPasses(int parCount)
    {
        int const target = FPasses.load() + parCount;
        while (FPasses.load() < target)
            std::this_thread::yield();
    }

    std::atomic<int> FPasses{0};
};

// Finishes its own construction only after the render thread has run many
// passes: a pass that ran it early would find it unready.
class SlowlyBuiltItem : public ISynchronisationItemToRender
{
public:
    SlowlyBuiltItem(ConcurrencyTest* parTest, std::atomic<int>* parRuns, std::atomic<int>* parEarlyRuns,
                    std::atomic<bool>* parBaseBuilt = nullptr)
        : FRuns(parRuns)
        , FEarlyRuns(parEarlyRuns)
    {
        if (parBaseBuilt != nullptr)
            *parBaseBuilt = true;
        parTest->WaitForPasses(50);
        FReady = true;
    }
    void VirtualExecute() override
    {
        if (!FReady)
            FEarlyRuns->fetch_add(1);
        FRuns->fetch_add(1);
    }

private:
    std::atomic<int>* FRuns;
    std::atomic<int>* FEarlyRuns;
    std::atomic<bool> FReady{false};
};

class OrderItem : public ISynchronisationItemToRender
{
public:
    OrderItem(std::atomic<int>* parRuns, int* parRunsBefore)
        : FRuns(parRuns)
        , FRunsBefore(parRunsBefore)
    {
    }
    void VirtualExecute() override
    {
        *FRunsBefore = FRuns->load();
        FRuns->fetch_add(1);
    }

private:
    std::atomic<int>* FRuns;
    int* FRunsBefore;
};

TEST_F(ConcurrencyTest, AnItemIsNotRunBeforeItIsBuilt)
{
    // While the slow item is being built, the render thread posts an item of
    // its own: handed over later, it must also run later.
    std::atomic<int> runs{0};
    std::atomic<int> earlyRuns{0};
    std::atomic<bool> baseBuilt{false};
    bool laterPosted = false;
    int runsBeforeLater = -1;
    WhileRenderPasses(
        [&] {
            ISynchronisationItem::Post(TRACKED_NEW SlowlyBuiltItem(this, &runs, &earlyRuns, &baseBuilt));
            while (runs.load() < 2)
                std::this_thread::yield();
        },
        [&] {
            if (baseBuilt && !laterPosted)
            {
                ISynchronisationItem::Post(TRACKED_NEW OrderItem(&runs, &runsBeforeLater));
                laterPosted = true;
            }
        });
    EXPECT_EQ(earlyRuns.load(), 0);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(runsBeforeLater, 1); // the slow item ran first
}

TEST_F(ConcurrencyTest, AnItemBuiltWithoutPostRunsAfterItsPostersNextPass)
{
    std::atomic<int> runs{0};
    std::atomic<int> earlyRuns{0};
    WhileRenderPasses([&] {
        TRACKED_NEW SlowlyBuiltItem(this, &runs, &earlyRuns);
        WaitForPasses(20);
        EXPECT_EQ(runs.load(), 0); // hidden until this thread starts a pass
        PrioritySynchronisationManagerToUpdate::GetInstance()->ExecuteAll();
        while (runs.load() == 0)
            std::this_thread::yield();
    });
    EXPECT_EQ(earlyRuns.load(), 0);
    EXPECT_EQ(runs.load(), 1);
}

// A permanent item whose destruction takes a while: a pass that ran it
// during its destructor would see it dying.
class SlowlyDestroyedItem : public APermanentSynchronisationItemToRender
{
public:
    SlowlyDestroyedItem(ConcurrencyTest* parTest, std::atomic<int>* parLateRuns)
        : FTest(parTest)
        , FLateRuns(parLateRuns)
    {
    }
    ~SlowlyDestroyedItem() override
    {
        FDying = true;
        FTest->WaitForPasses(50);
    }
    void VirtualExecute() override
    {
        if (FDying)
            FLateRuns->fetch_add(1);
        Modify(); // runs at every pass
    }

private:
    ConcurrencyTest* FTest;
    std::atomic<int>* FLateRuns;
    std::atomic<bool> FDying{false};
};

TEST_F(ConcurrencyTest, APermanentItemLeavesItsQueueBeforeItsDestructorRuns)
{
    std::atomic<int> lateRuns{0};
    WhileRenderPasses([&] {
        scopedptr<SlowlyDestroyedItem> item =
            ISynchronisationItem::Post(TRACKED_NEW SlowlyDestroyedItem(this, &lateRuns));
        item->Modify();
        WaitForPasses(20);
        item = nullptr;
    });
    EXPECT_EQ(lateRuns.load(), 0);
}

class FlagItem : public IPrioritySynchronisationItemToUpdate
{
public:
    explicit FlagItem(std::atomic<bool>* parRan)
        : FRan(parRan)
    {
    }
    void VirtualExecute() override { *FRan = true; }

private:
    std::atomic<bool>* FRan;
};

TEST_F(ConcurrencyTest, JoiningTheUpdateThreadHandsOverWhatThisThreadBuilt)
{
    // The update thread runs passes until the item has run (or it gives up);
    // the item was built here, outside any pass, and never posted.
    std::atomic<bool> ran{false};
    TRACKED_NEW FlagItem(&ran);
    scopedptr<Thread> update = TRACKED_NEW Thread(TRACKED_NEW std::thread([&ran] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ran && std::chrono::steady_clock::now() < giveUp)
            PrioritySynchronisationManagerToUpdate::GetInstance()->ExecuteAll();
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
    }));
    update->join();
    EXPECT_TRUE(ran);
}

// ---------------------------------------------------------------------------
// Both threads post to each other.

constexpr int kItemsPerQueue = 4000;

// What one queue received from its one poster.
struct Inbox
{
    std::array<std::atomic<int>, kItemsPerQueue> runs{};
    std::atomic<int> wrongThread{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> received{0};
    int lastSequence = -1; // touched by the queue's thread only
};

template <class Base, ThreadType::Type Target>
class CountedItem : public Base
{
public:
    CountedItem(Inbox* parInbox, int parSequence)
        : FInbox(parInbox)
        , FSequence(parSequence)
    {
    }
    void VirtualExecute() override
    {
        if (!ThreadManager::GetInstance()->IsThread(Target))
            FInbox->wrongThread.fetch_add(1);
        if (FSequence <= FInbox->lastSequence)
            FInbox->outOfOrder.fetch_add(1);
        FInbox->lastSequence = FSequence;
        FInbox->runs[FSequence].fetch_add(1);
        FInbox->received.fetch_add(1);
    }

private:
    Inbox* FInbox;
    int FSequence;
};

// A permanent item of the other thread's queue, modified all along and
// deleted by its owner while that queue still runs passes.
template <class Base>
class CountingPermanentItem : public Base
{
public:
    explicit CountingPermanentItem(std::atomic<int>* parRuns)
        : FRuns(parRuns)
    {
    }
    void VirtualExecute() override { FRuns->fetch_add(1); }

private:
    std::atomic<int>* FRuns;
};

// One side of the exchange: posts its items to the other thread's two
// queues (every other one through Post, the rest left for its next pass),
// and runs passes of its own two queues until it has received everything
// and the other thread has run its permanent item. It deletes that item
// then, and goes on passing until both sides are done, so that each side's
// permanent item dies while the other still passes. No side waits on
// luck: however the threads are scheduled, the other keeps passing.
template <class ToOtherNormal, class ToOtherPriority, class OtherPermanent, class OwnNormal, class OwnPriority>
void Exchange(Inbox& parOtherNormal, Inbox& parOtherPriority, Inbox& parOwnNormal, Inbox& parOwnPriority,
              std::atomic<int>& parPermanentRuns, std::atomic<int>& parSidesDone)
{
    scopedptr<OtherPermanent> permanent = ISynchronisationItem::Post(TRACKED_NEW OtherPermanent(&parPermanentRuns));
    for (int sequence = 0; sequence < kItemsPerQueue; ++sequence)
    {
        if (sequence % 2 == 0)
        {
            ISynchronisationItem::Post(TRACKED_NEW ToOtherNormal(&parOtherNormal, sequence));
            ISynchronisationItem::Post(TRACKED_NEW ToOtherPriority(&parOtherPriority, sequence));
        }
        else
        {
            TRACKED_NEW ToOtherNormal(&parOtherNormal, sequence);
            TRACKED_NEW ToOtherPriority(&parOtherPriority, sequence);
        }
        permanent->Modify();
        if (sequence % 8 == 0)
        {
            OwnNormal::GetInstance()->ExecuteAll();
            OwnPriority::GetInstance()->ExecuteAll();
        }
    }
    auto pass = [] {
        OwnNormal::GetInstance()->ExecuteAll();
        OwnPriority::GetInstance()->ExecuteAll();
    };
    do
        pass();
    while (parOwnNormal.received.load() < kItemsPerQueue || parOwnPriority.received.load() < kItemsPerQueue ||
           parPermanentRuns.load() == 0);
    permanent = nullptr; // while the other thread is still running passes
    parSidesDone.fetch_add(1);
    while (parSidesDone.load() < 2)
        pass();
}

void ExpectComplete(Inbox const& parInbox)
{
    int missing = 0;
    int repeated = 0;
    for (std::atomic<int> const& runs : parInbox.runs)
    {
        missing += runs.load() == 0 ? 1 : 0;
        repeated += runs.load() > 1 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(repeated, 0);
    EXPECT_EQ(parInbox.wrongThread.load(), 0);
    EXPECT_EQ(parInbox.outOfOrder.load(), 0);
}

TEST_F(ConcurrencyTest, BothThreadsPostThousandsOfItemsToEachOther)
{
    using ToRender = CountedItem<ISynchronisationItemToRender, ThreadType::Render>;
    using ToRenderPriority = CountedItem<IPrioritySynchronisationItemToRender, ThreadType::Render>;
    using ToUpdate = CountedItem<ISynchronisationItemToUpdate, ThreadType::Update>;
    using ToUpdatePriority = CountedItem<IPrioritySynchronisationItemToUpdate, ThreadType::Update>;
    using RenderPermanent = CountingPermanentItem<APermanentSynchronisationItemToRender>;
    using UpdatePermanent = CountingPermanentItem<APriorityPermanentSynchronisationItemToUpdate>;

    Inbox render, renderPriority, update, updatePriority;
    std::atomic<int> renderPermanentRuns{0};
    std::atomic<int> updatePermanentRuns{0};
    std::atomic<bool> updateRegistered{false};
    std::atomic<int> sidesDone{0};
    std::thread updateThread([&] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        updateRegistered = true;
        Exchange<ToRender, ToRenderPriority, RenderPermanent, SynchronisationManagerToUpdate,
                 PrioritySynchronisationManagerToUpdate>(render, renderPriority, update, updatePriority,
                                                         renderPermanentRuns, sidesDone);
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
    });
    while (!updateRegistered)
        std::this_thread::yield();
    Exchange<ToUpdate, ToUpdatePriority, UpdatePermanent, SynchronisationManagerToRender,
             PrioritySynchronisationManagerToRender>(update, updatePriority, render, renderPriority,
                                                     updatePermanentRuns, sidesDone);
    updateThread.join();

    for (Inbox const* inbox : {&render, &renderPriority, &update, &updatePriority})
        ExpectComplete(*inbox);
    EXPECT_GT(renderPermanentRuns.load(), 0);
    EXPECT_GT(updatePermanentRuns.load(), 0);
    for (auto* queue : {static_cast<SynchronisationQueue*>(SynchronisationManagerToRender::GetInstance()),
                        static_cast<SynchronisationQueue*>(PrioritySynchronisationManagerToRender::GetInstance()),
                        static_cast<SynchronisationQueue*>(SynchronisationManagerToUpdate::GetInstance()),
                        static_cast<SynchronisationQueue*>(PrioritySynchronisationManagerToUpdate::GetInstance())})
        EXPECT_TRUE(queue->IsEmpty());

    TearDown();
    testing::internal::CaptureStdout();
    gMemoryManager.CheckLeaks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No leaks detected.\n");
    SetUp();
}
} // namespace
