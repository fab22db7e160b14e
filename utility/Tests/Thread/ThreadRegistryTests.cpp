// The thread registry and the owner of the update thread.
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Tests/Thread/ThreadTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

using namespace Global;

namespace
{
// Each test starts from a fresh registry in which only the test's main thread is registered, as
// the render thread; TearDown deletes the registry so no registration carries into the next test.
class ThreadRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        Registry()->AddThread(ThreadType::Render, std::this_thread::get_id());
    }
    void TearDown() override { ThreadManager::DeleteInstance(); }

    static ThreadManager* Registry() { return ThreadManager::GetInstance(); }

    // What IsThread answers on the calling thread: (render, update).
    static std::pair<bool, bool> Answers()
    {
        return {Registry()->IsThread(ThreadType::Render), Registry()->IsThread(ThreadType::Update)};
    }
};

using Answer = std::pair<bool, bool>;

TEST_F(ThreadRegistryTest, EachThreadIsOnlyItsOwnType)
{
    ThreadTest::ReportCapture reports;
    std::thread::id const mainId = std::this_thread::get_id();
    Answer onUpdate;
    {
        // The worker registers itself as the update thread on its own thread before the
        // constructor returns. Its destructor removes that registration again and joins.
        ThreadTest::Worker update(ThreadType::Update); // registers itself
        update.Run([&] { onUpdate = Answers(); });
        EXPECT_EQ(onUpdate, Answer(false, true));
        EXPECT_EQ(Answers(), Answer(true, false));

        // The update thread removes its own registration. From then on neither type matches there,
        // while the main thread's render entry is unaffected.
        update.Run([&] {
            Registry()->RemoveThread(ThreadType::Update);
            onUpdate = Answers();
        });
        EXPECT_EQ(onUpdate, Answer(false, false));
        EXPECT_EQ(Answers(), Answer(true, false));
    }
    // Slot 0 is never filled, and asking about it is no error.
    EXPECT_FALSE(Registry()->IsThread(static_cast<ThreadType::Type>(0)));
    EXPECT_EQ(std::this_thread::get_id(), mainId);
    // The worker's destructor removes the update registration a second time. Together with the
    // rest of the sequence, this produces no report at all.
    EXPECT_EQ(reports.Total(), 0);
}

TEST_F(ThreadRegistryTest, TypesOutOfRangeAreReportedAndIgnored)
{
    // Values from 3 upward, including the largest unsigned value, fail the range check. Each of
    // the three calls (add, query, remove) reports it once, hence 3 per value.
    for (unsigned int type : {3u, 4u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(type);
        ThreadTest::ReportCapture reports;
        auto const bad = static_cast<ThreadType::Type>(type);
        Registry()->AddThread(bad, std::this_thread::get_id());
        EXPECT_FALSE(Registry()->IsThread(bad));
        Registry()->RemoveThread(bad);
        EXPECT_EQ(reports.Count("Fatal", "parType < ThreadType::Length"), 3);
        EXPECT_EQ(reports.Total(), 3);
        // The rejected calls leave the valid render registration untouched.
        EXPECT_EQ(Answers(), Answer(true, false));
    }
}

TEST_F(ThreadRegistryTest, SecondCreationReportsAndLeavesAnEmptyRegistry)
{
    ThreadTest::ReportCapture reports;
    // The repeated creation reports once. Afterwards the render registration made in SetUp no
    // longer answers, so the registry now in use is empty.
    ThreadManager::CreateInstance();
    EXPECT_EQ(reports.Count("Error", "FInstance == nullptr"), 1);
    // Reported from the registry's header, where its creation lives.
    EXPECT_THAT(reports.Text(),
                testing::ContainsRegex("Sources/Thread/ThreadManager\\.h: line [0-9]+ \\(FInstance == nullptr\\)"));
    EXPECT_EQ(Answers(), Answer(false, false));
}

TEST(ThreadOwnerTest, JoinedThreadIsDestroyedQuietly)
{
    ThreadTest::ReportCapture reports;
    std::atomic<bool> ran{false};
    {
        // The thread is joined before its owner goes out of scope, so destruction has nothing to
        // report.
        scopedptr<Thread> thread = TRACKED_NEW Thread(TRACKED_NEW std::thread([&] { ran = true; }));
        thread->join();
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(reports.Total(), 0);
}

TEST(ThreadOwnerTest, SecondJoinOnlyReports)
{
    ThreadTest::ReportCapture reports;
    scopedptr<Thread> thread = TRACKED_NEW Thread(TRACKED_NEW std::thread([] {}));
    thread->join();
    // Only the second join reports. Destroying the owner afterwards adds no report.
    thread->join();
    EXPECT_EQ(reports.Count("Error", "FRunning == true"), 1);
    thread = nullptr;
    EXPECT_EQ(reports.Total(), 1);
}

TEST(ThreadOwnerTest, DestroyingAnUnjoinedThreadReportsThenWaitsForIt)
{
    ThreadTest::ReportCapture reports;
    std::atomic<bool> finished{false};
    {
        // The sleep keeps the thread running past the end of the scope. The destructor reports the
        // missing join, then waits, so finished is true.
        scopedptr<Thread> thread = TRACKED_NEW Thread(TRACKED_NEW std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        }));
    } // no join: the process would end here if the thread were not joined
    EXPECT_TRUE(finished);
    EXPECT_EQ(reports.Count("Error", "FRunning == false"), 1);
    EXPECT_EQ(reports.Total(), 1);
}

TEST(ThreadOwnerTest, NullThreadIsReportedAndHarmless)
{
    ThreadTest::ReportCapture reports;
    {
        // Construction, join and destruction of an owner with no thread give one report together.
        scopedptr<Thread> thread = TRACKED_NEW Thread(nullptr);
        thread->join();
    }
    EXPECT_EQ(reports.Count("Fatal", "FThread != nullptr"), 1);
    EXPECT_EQ(reports.Total(), 1);
}
} // namespace
