// Ordering and lifetime of work items in their queues, with the test's main
// thread registered as the render thread and a worker as the update thread.
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Tests/Thread/ThreadTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace Global;

namespace
{
// What the items of a test did, in order: "A" when A ran, "~A" when a
// permanent item A was destroyed, "|" at the end of each pass.
class Log
{
public:
    void Add(std::string const& parEntry)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.push_back(parEntry);
    }
    std::string Joined()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        std::string text;
        for (std::string const& entry : FEntries)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.clear();
    }

private:
    std::mutex FMutex;
    std::vector<std::string> FEntries;
};

Log gLog;

class LoggedItem : public ISynchronisationItemToRender
{
public:
    explicit LoggedItem(std::string parName, std::function<void()> parThen = nullptr)
        : FName(std::move(parName))
        , FThen(std::move(parThen))
    {
    }
    void VirtualExecute() override
    {
        gLog.Add(FName);
        if (FThen)
            FThen();
    }

private:
    std::string FName;
    std::function<void()> FThen;
};

class LoggedPermanentItem : public APermanentSynchronisationItemToRender
{
public:
    enum Behaviour
    {
        Plain,
        RemoveSelf, // asks for its removal in its own run
        ModifySelf  // runs again at every pass
    };
    LoggedPermanentItem(std::string parName, Behaviour parBehaviour, std::function<void()> parOnDeath)
        : FName(std::move(parName))
        , FBehaviour(parBehaviour)
        , FOnDeath(std::move(parOnDeath))
    {
    }
    ~LoggedPermanentItem() override
    {
        gLog.Add("~" + FName);
        FOnDeath();
    }
    void VirtualExecute() override
    {
        gLog.Add(FName);
        if (FBehaviour == RemoveSelf)
            RequestRemove();
        else if (FBehaviour == ModifySelf)
            Modify();
    }

private:
    std::string FName;
    Behaviour FBehaviour;
    std::function<void()> FOnDeath;
};

class WorkQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        FUpdateThread = std::make_unique<ThreadTest::Worker>(ThreadType::Update);
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        gLog.Clear();
    }

    void TearDown() override
    {
        SynchronisationManagerToRender::DeleteInstance();
        PrioritySynchronisationManagerToRender::DeleteInstance();
        FUpdateThread.reset();
        ThreadManager::DeleteInstance();
    }

    // Runs parJob on the update thread, or here (the render thread).
    void On(bool parUpdate, std::function<void()> const& parJob)
    {
        if (parUpdate)
            FUpdateThread->Run(parJob);
        else
            parJob();
    }

    static SynchronisationManagerToRender* Queue() { return SynchronisationManagerToRender::GetInstance(); }

    std::unique_ptr<ThreadTest::Worker> FUpdateThread;
};

// One step of an ordering case.
struct Step
{
    enum Op
    {
        Post,         // one-shot item `name`
        Build,        // one-shot item `name`, built without Post
        PostChained,  // one-shot item `name` whose run posts one-shot item `other`
        PostRegister, // one-shot item `name` whose run registers and modifies `other`
        Register,     // permanent item `name` (Plain)
        RegisterRemoveSelf,
        RegisterModifySelf,
        Modify,
        RequestRemove,
        Delete, // the owner deletes permanent item `name`
        Pass,   // one pass of the normal render queue, on the render thread
        ExpectEmpty,
        ExpectNotEmpty
    };
    Op op;
    bool fromUpdate; // done on the update thread (else on the render thread)
    std::string name = {};
    std::string other = {};
};

struct OrderingCase
{
    char const* title;
    std::vector<Step> steps;
    char const* expected;
};

constexpr bool U = true;  // from the update thread
constexpr bool R = false; // from the render thread

std::vector<OrderingCase> const kOrderingCases = {
    {"one-shot items run in hand-over order",
     {{Step::Post, U, "A"}, {Step::Post, U, "B"}, {Step::Post, U, "C"}, {Step::Pass, R}},
     "A B C |"},
    {"hand-overs from both threads keep their order",
     {{Step::Post, U, "A"}, {Step::Post, R, "B"}, {Step::Post, U, "C"}, {Step::Post, R, "D"}, {Step::Pass, R}},
     "A B C D |"},
    {"an item posted from the other thread brings along the items built there before it",
     {{Step::Build, U, "A"}, {Step::Post, R, "B"}, {Step::Build, U, "C"}, {Step::Post, U, "D"}, {Step::Pass, R}},
     "A B C D |"},
    {"permanent items run before one-shot items",
     {{Step::Post, U, "A"}, {Step::Register, U, "P"}, {Step::Modify, R, "P"}, {Step::Pass, R}},
     "P A |"},
    {"new permanent items join newest first, after the older ones",
     {{Step::Register, R, "O"},
      {Step::Modify, R, "O"},
      {Step::Pass, R},
      {Step::Register, U, "A"},
      {Step::Register, R, "B"},
      {Step::Modify, U, "O"},
      {Step::Modify, U, "A"},
      {Step::Modify, U, "B"},
      {Step::Pass, R},
      {Step::Modify, U, "A"},
      {Step::Modify, U, "O"},
      {Step::Modify, U, "B"},
      {Step::Pass, R}},
     "O | O B A | O B A |"},
    {"a one-shot item posted during a pass waits for the next pass",
     {{Step::PostChained, U, "A", "B"}, {Step::Pass, R}, {Step::Pass, R}},
     "A | B |"},
    {"a permanent item registered during a pass waits for the next pass",
     {{Step::PostRegister, U, "A", "P"}, {Step::Pass, R}, {Step::Pass, R}},
     "A | P |"},
    {"several Modify calls give one run",
     {{Step::Register, U, "P"},
      {Step::Modify, U, "P"},
      {Step::Modify, R, "P"},
      {Step::Modify, U, "P"},
      {Step::Pass, R},
      {Step::Pass, R}},
     "P | |"},
    {"an item that modifies itself runs at every pass",
     {{Step::RegisterModifySelf, U, "S"}, {Step::Modify, U, "S"}, {Step::Pass, R}, {Step::Pass, R}, {Step::Pass, R}},
     "S | S | S |"},
    {"a removal asked in its own run deletes the item after the one-shot items",
     {{Step::RegisterRemoveSelf, U, "P"},
      {Step::Modify, U, "P"},
      {Step::Post, U, "A"},
      {Step::Pass, R},
      {Step::Post, U, "B"},
      {Step::Pass, R}},
     "P A ~P | B |"},
    {"removals found in one pass go in reverse run order",
     {{Step::RegisterRemoveSelf, U, "X"},
      {Step::RegisterRemoveSelf, R, "Y"},
      {Step::RegisterRemoveSelf, U, "Z"},
      {Step::Modify, U, "X"},
      {Step::Modify, U, "Y"},
      {Step::Modify, U, "Z"},
      {Step::Pass, R}},
     "Z Y X ~X ~Y ~Z |"},
    {"a removal asked between passes runs the item once more, then deletes it",
     {{Step::Register, U, "P"},
      {Step::Pass, R},
      {Step::RequestRemove, U, "P"},
      {Step::Modify, U, "P"},
      {Step::Pass, R},
      {Step::Pass, R}},
     "| P ~P | |"},
    {"an owner's deletion takes the item out of the queue",
     {{Step::Register, U, "P"},
      {Step::Register, U, "Q"},
      {Step::Modify, U, "P"},
      {Step::Modify, U, "Q"},
      {Step::Pass, R},
      {Step::Delete, U, "Q"},
      {Step::Modify, U, "P"},
      {Step::Pass, R}},
     "Q P | ~Q P |"},
    {"IsEmpty counts waiting one-shot items only",
     {{Step::ExpectEmpty, R},
      {Step::Register, U, "P"},
      {Step::ExpectEmpty, R},
      {Step::Post, U, "A"},
      {Step::ExpectNotEmpty, R},
      {Step::Pass, R},
      {Step::ExpectEmpty, R}},
     "A |"},
};

TEST_F(WorkQueueTest, OrderingCases)
{
    for (OrderingCase const& orderingCase : kOrderingCases)
    {
        SCOPED_TRACE(orderingCase.title);
        gLog.Clear();
        // Permanent items that are still alive, by name.
        std::map<std::string, LoggedPermanentItem*> permanentItems;
        auto registerItem = [&](std::string const& parName, LoggedPermanentItem::Behaviour parBehaviour) {
            permanentItems[parName] = ISynchronisationItem::Post(TRACKED_NEW LoggedPermanentItem(
                parName, parBehaviour, [&permanentItems, parName] { permanentItems[parName] = nullptr; }));
        };

        for (Step const& step : orderingCase.steps)
        {
            On(step.fromUpdate, [&] {
                switch (step.op)
                {
                case Step::Post:
                    ISynchronisationItem::Post(TRACKED_NEW LoggedItem(step.name));
                    break;
                case Step::Build:
                    TRACKED_NEW LoggedItem(step.name);
                    break;
                case Step::PostChained:
                    ISynchronisationItem::Post(TRACKED_NEW LoggedItem(
                        step.name, [&step] { ISynchronisationItem::Post(TRACKED_NEW LoggedItem(step.other)); }));
                    break;
                case Step::PostRegister:
                    ISynchronisationItem::Post(TRACKED_NEW LoggedItem(step.name, [&] {
                        registerItem(step.other, LoggedPermanentItem::Plain);
                        permanentItems[step.other]->Modify();
                    }));
                    break;
                case Step::Register:
                    registerItem(step.name, LoggedPermanentItem::Plain);
                    break;
                case Step::RegisterRemoveSelf:
                    registerItem(step.name, LoggedPermanentItem::RemoveSelf);
                    break;
                case Step::RegisterModifySelf:
                    registerItem(step.name, LoggedPermanentItem::ModifySelf);
                    break;
                case Step::Modify:
                    permanentItems.at(step.name)->Modify();
                    break;
                case Step::RequestRemove:
                    permanentItems.at(step.name)->RequestRemove();
                    break;
                case Step::Delete:
                    TrackedDelete(permanentItems.at(step.name));
                    break;
                case Step::Pass:
                    Queue()->ExecuteAll();
                    gLog.Add("|");
                    break;
                case Step::ExpectEmpty:
                    EXPECT_TRUE(Queue()->IsEmpty());
                    break;
                case Step::ExpectNotEmpty:
                    EXPECT_FALSE(Queue()->IsEmpty());
                    break;
                }
            });
        }
        EXPECT_EQ(gLog.Joined(), orderingCase.expected);

        // The owners delete what is left before the queue goes.
        for (auto& [name, item] : permanentItems)
            if (item != nullptr)
                TrackedDelete(item);
    }
}

// An item whose run checks the thread it runs on.
class ThreadCheckingItem : public ISynchronisationItemToRender
{
public:
    explicit ThreadCheckingItem(bool* parRan)
        : FRan(parRan)
    {
    }
    void VirtualExecute() override { *FRan = true; }

private:
    bool* FRan;
};

TEST_F(WorkQueueTest, PassOnTheWrongThreadReportsOnceAndStillRuns)
{
    bool ran = false;
    ISynchronisationItem::Post(TRACKED_NEW ThreadCheckingItem(&ran));
    ThreadTest::ReportCapture reports;
    FUpdateThread->Run([] { Queue()->ExecuteAll(); });
    EXPECT_TRUE(ran);
    // One report from the pass, one from the item's Execute().
    EXPECT_EQ(reports.Count("Error", "ThreadManager::GetInstance()->IsThread(ThreadType::Render)"), 2);
    EXPECT_EQ(reports.Total(), 2);
}

TEST_F(WorkQueueTest, RemovingAnUnknownPermanentItemReportsAndChangesNothing)
{
    std::vector<std::string> deaths;
    LoggedPermanentItem* item =
        ISynchronisationItem::Post(TRACKED_NEW LoggedPermanentItem("P", LoggedPermanentItem::Plain, [] {}));
    item->Modify();
    {
        ThreadTest::ReportCapture reports;
        // The priority queue does not know the item.
        PrioritySynchronisationManagerToRender::GetInstance()->RemovePermanentSynchronisationItem(item);
        EXPECT_EQ(reports.Count("Error", "false"), 1);
        EXPECT_EQ(reports.Total(), 1);
    }
    Queue()->ExecuteAll();
    EXPECT_EQ(gLog.Joined(), "P");
    TrackedDelete(item);
}

TEST_F(WorkQueueTest, DeletingAPermanentItemOfTheRunningQueueReportsInsteadOfWaiting)
{
    // V asks for its removal in its run; later in the same pass the one-shot
    // item K deletes V as well. The deletion must neither wait for the pass
    // (its own thread holds it) nor leave V to be deleted a second time, nor
    // leave a trace of V in the queue once the pass is over.
    LoggedPermanentItem* victim =
        ISynchronisationItem::Post(TRACKED_NEW LoggedPermanentItem("V", LoggedPermanentItem::RemoveSelf, [] {}));
    ISynchronisationItem::Post(TRACKED_NEW LoggedItem("K", [&victim] { TrackedDelete(victim); }));
    victim->Modify();
    ThreadTest::ReportCapture reports;
    Queue()->ExecuteAll();
    // Nothing is left for the destroyed queue to warn about.
    SynchronisationManagerToRender::DeleteInstance();
    SynchronisationManagerToRender::CreateInstance();
    EXPECT_EQ(reports.Count("Error", "!IsInOwnPass()"), 1);
    EXPECT_EQ(reports.Total(), 1);
    EXPECT_EQ(gLog.Joined(), "V K ~V");
}

TEST_F(WorkQueueTest, DestroyedQueueDeletesWaitingItemsWithoutRunningThem)
{
    ISynchronisationItem::Post(TRACKED_NEW LoggedItem("A"));
    FUpdateThread->Run([] { ISynchronisationItem::Post(TRACKED_NEW LoggedItem("B")); });
    LoggedPermanentItem* item =
        ISynchronisationItem::Post(TRACKED_NEW LoggedPermanentItem("P", LoggedPermanentItem::Plain, [] {}));
    {
        ThreadTest::ReportCapture reports;
        SynchronisationManagerToRender::DeleteInstance();
        EXPECT_EQ(reports.Count("Warning", "FNewItemList.empty()"), 1);
        EXPECT_EQ(reports.Count("Warning", "FNewPermanentItems.empty()"), 1);
        EXPECT_EQ(reports.Total(), 2);
    }
    EXPECT_EQ(gLog.Joined(), "");
    // The permanent item outlived its queue: deleting it now is reported.
    {
        ThreadTest::ReportCapture reports;
        TrackedDelete(item);
        EXPECT_EQ(reports.Count("Fatal", "SynchronisationManagerToRender::HasInstance()"), 1);
    }
    SynchronisationManagerToRender::CreateInstance();
}

TEST_F(WorkQueueTest, SecondCreationIsReportedFromTheQueueHeader)
{
    ISynchronisationItem::Post(TRACKED_NEW LoggedItem("A"));
    ThreadTest::ReportCapture reports;
    SynchronisationManagerToRender::CreateInstance();
    EXPECT_EQ(reports.Count("Error", "FInstance == nullptr"), 1);
    EXPECT_THAT(
        reports.Text(),
        testing::ContainsRegex("Sources/Thread/SynchronisationManager\\.h: line [0-9]+ \\(FInstance == nullptr\\)"));
    // The first queue went with its waiting item; the new one is empty.
    EXPECT_EQ(reports.Count("Warning", "FNewItemList.empty()"), 1);
    EXPECT_TRUE(Queue()->IsEmpty());
}

TEST_F(WorkQueueTest, ItemsWithoutTheirQueueAreReported)
{
    ThreadTest::ReportCapture reports;
    bool ran = false;
    class UpdateItem : public ISynchronisationItemToUpdate
    {
    public:
        explicit UpdateItem(bool* parRan)
            : FRan(parRan)
        {
        }
        void VirtualExecute() override { *FRan = true; }

    private:
        bool* FRan;
    };
    // No update queue exists in this test: the item cannot be handed over.
    UpdateItem* item = TRACKED_NEW UpdateItem(&ran);
    EXPECT_EQ(reports.Count("Fatal", "SynchronisationManagerToUpdate::HasInstance()"), 1);
    EXPECT_EQ(reports.Total(), 1);
    TrackedDelete(item);
    EXPECT_FALSE(ran);
}
} // namespace
