// Both program threads allocate, delete, share and observe at once: the
// tracker, the three counts and the reports must stay whole.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "FoundationTestSupport.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/SmartPointer.h"

using FoundationTest::Counted;
using Global::refptr;
using Global::safeptr;
using Global::scopedptr;

namespace
{
// parWork runs with 1 on a new thread and with 0 on the calling thread at the same time; both have
// ended on return.
template <typename Work>
void OnTwoThreads(Work parWork)
{
    std::thread other(parWork, 1);
    parWork(0);
    other.join();
}

TEST(Concurrency, TrackerAndCountsFromTwoThreads)
{
    std::atomic<int> destroyed(0);
    int destroyedCount = 0;
    auto const reports = FoundationTest::ReportsDuring([&] {
        scopedptr<Counted> owner = TRACKED_NEW Counted(&destroyedCount);
        Counted* const shared = owner.Get();
        OnTwoThreads([&](int) {
            for (int i = 0; i < 2000; ++i)
            {
                // Each round allocates 1 to 7 ints and gives shared a counting holder and an
                // observing holder. It also makes two objects of its own. All of these are
                // released at the round's end, so both threads change shared's counts at once.
                int* const array = TRACKED_NEW int[1 + i % 7];
                refptr<Counted> holder = shared;
                safeptr<Counted> observer = shared;
                scopedptr<Counted> own = TRACKED_NEW Counted();
                refptr<Counted> alone = TRACKED_NEW Counted();
                Global::TrackedDeleteArray(array);
            }
            destroyed.fetch_add(1);
        });
        // After both threads end, only owner is expected to remain, with one reference and no
        // observer.
        EXPECT_EQ(shared->RefNb(), 1u);
        EXPECT_EQ(shared->SafeNb(), 0u);
    });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(destroyed.load(), 2);
    EXPECT_EQ(destroyedCount, 1);
}

// Two shared holders released at the same moment on two threads: exactly one
// of them deletes the object.
TEST(Concurrency, LastSharedReleaseDeletesOnce)
{
    constexpr int rounds = 500;
    std::atomic<int> destroyed(0);
    class Watched : public virtual Global::SmartPointer
    {
    public:
        explicit Watched(std::atomic<int>& parDestroyed)
            : FDestroyed(parDestroyed)
        {
        }

        ~Watched() override { FDestroyed.fetch_add(1); }

    private:
        std::atomic<int>& FDestroyed;
    };

    // Each object has two holders, one dropped by each thread.
    std::vector<refptr<Watched>> holders[2];
    for (int i = 0; i < rounds; ++i)
    {
        Watched* const object = TRACKED_NEW Watched(destroyed);
        holders[0].push_back(object);
        holders[1].push_back(object);
    }
    std::barrier sync(2);
    auto const reports = FoundationTest::ReportsDuring([&] {
        OnTwoThreads([&](int parSide) {
            for (int i = 0; i < rounds; ++i)
            {
                // The barrier makes both threads drop their holder of object i at nearly the same
                // moment. destroyed equal to rounds means each object was deleted once.
                sync.arrive_and_wait();
                holders[parSide][i] = nullptr;
            }
        });
    });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(destroyed.load(), rounds);
}

TEST(Concurrency, ReportsFromTwoThreadsStayWhole)
{
    auto const reports = FoundationTest::ReportsDuring([] {
        OnTwoThreads([](int parSide) {
            for (int i = 0; i < 200; ++i)
                ASSERT_WARNING(parSide < 0, "thread ", parSide, ", report ", i, "\nsecond line");
        });
    });
    ASSERT_EQ(reports.size(), 400u);
    for (auto const& report : reports)
    {
        EXPECT_EQ(report.condition, "parSide < 0");
        // The last 12 characters must be "\nsecond line", so a report's two lines are not
        // interleaved with another thread's.
        EXPECT_EQ(report.message.substr(report.message.size() - 12), "\nsecond line");
    }
}
} // namespace
