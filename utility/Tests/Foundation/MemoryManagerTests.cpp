// The allocation tracker: records, look-ups by containment, duplicates, the
// leak report, and the tracked allocation itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>

#include "FoundationTestSupport.h"
#include "utility/Sources/MemoryManager.h"
#include "utility/Sources/NewOverload.h"

using FoundationTest::ReportsDuring;
using Global::MemoryManager;

namespace
{
// Must match the message the tracker prints, byte for byte.
std::string const gUnknown = "Adress unknown, 'new' used ?";

// A tracker of its own, filled with two made-up blocks: 16 bytes at 0x1000
// and 8 bytes at 0x2000. Its leak report is read with Listing().
class TrackerTest : public testing::Test
{
protected:
    // Every test starts from a new tracker that holds the same two blocks.
    void SetUp() override { Fresh(); }

    void TearDown() override { Release(); }

    void Fresh()
    {
        Release();
        FTracker = std::make_unique<MemoryManager>();
        // The higher address is added first, so listings in address order show that the tracker
        // sorts them and does not keep insertion order.
        FTracker->AddTrack(0x2000, 8, "Sources/B", 20);
        FTracker->AddTrack(0x1000, 16, "Sources/A", 10);
    }

    // Its destructor prints a leak report of its own: keep it out of the
    // test's output.
    void Release()
    {
        // Fresh calls this before any tracker exists, so an empty pointer is skipped.
        if (FTracker == nullptr)
            return;
        // Both streams are captured and thrown away: the destructor's listing and its leak report
        // must not reach the test output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        FTracker.reset();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    std::string Listing()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // CheckLeaks prints the listing to standard output and its assertion report to standard
        // error; only the listing is returned.
        FTracker->CheckLeaks();
        testing::internal::GetCapturedStderr();
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<MemoryManager> FTracker;
};

// The format is "Leaks: N", then "Map: ", then one "address (size bytes): file (line)" line per
// block, then an empty line.
std::string const gBoth = "Leaks: 2\nMap: \n0x1000 (16 bytes): Sources/A (10)\n0x2000 (8 bytes): Sources/B (20)\n\n";
std::string const gOnlyB = "Leaks: 1\nMap: \n0x2000 (8 bytes): Sources/B (20)\n\n";

TEST_F(TrackerTest, RemoveTrackFindsTheBlockThatHoldsTheAddress)
{
    struct
    {
        char const* name;
        unsigned long address;
        bool reported;
        std::string listing;
    } const cases[] = {
        {"first byte", 0x1000, false, gOnlyB},
        {"interior", 0x1004, false, gOnlyB},
        {"last byte", 0x100F, false, gOnlyB},
        {"one past the end", 0x1010, true, gBoth},
        {"below every block", 0x0FFF, true, gBoth},
        {"above every block", 0x3000, true, gBoth},
        {"null", 0, true, gBoth},
    };
    // Each case starts again from both blocks. Addresses 0x1000 to 0x100F lie inside the 16-byte
    // block and remove it. 0x1010, one past its end, matches nothing, is reported, and leaves both
    // blocks in place.
    for (auto const& removal : cases)
    {
        Fresh();
        auto const reports = ReportsDuring([&] { FTracker->RemoveTrack(removal.address); });
        if (removal.reported)
        {
            ASSERT_EQ(reports.size(), 1u) << removal.name;
            EXPECT_EQ(reports[0].level, "Error");
            EXPECT_EQ(reports[0].condition, "it != FAllocList.end()");
            EXPECT_EQ(reports[0].message, gUnknown);
            EXPECT_EQ(reports[0].file, "Sources/MemoryManager.cpp");
        }
        else
        {
            EXPECT_TRUE(reports.empty()) << removal.name;
        }
        EXPECT_EQ(Listing(), removal.listing) << removal.name;
    }
}

TEST_F(TrackerTest, DuplicateAddressIsReportedWithTheListingAndKeepsTheFirstRecord)
{
    // A second record at 0x1000, with 32 bytes, is reported with the whole map as its message. The
    // listing afterwards still shows 16 bytes from Sources/A, so the first record is kept.
    auto const reports = ReportsDuring([&] { FTracker->AddTrack(0x1000, 32, "Sources/C", 30); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, "Error");
    EXPECT_EQ(reports[0].condition, "FAllocList.find(parAddress) == FAllocList.end()");
    EXPECT_EQ(reports[0].message, "Map: \n0x1000 (16 bytes): Sources/A (10)\n0x2000 (8 bytes): Sources/B (20)\n");
    EXPECT_EQ(Listing(), gBoth);
}

TEST_F(TrackerTest, LeakReportListsRecordsInAddressOrderThenReports)
{
    // Standard output is captured around ReportsDuring, which reads standard error, so the listing
    // and the report are read apart.
    testing::internal::CaptureStdout();
    auto const reports = ReportsDuring([&] { FTracker->CheckLeaks(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), gBoth);
    // The leak report makes one report whose condition is "false" and whose message is empty.
    EXPECT_EQ(FoundationTest::Summaries(reports), std::vector<std::string>{"Error|false"});
    EXPECT_EQ(reports[0].message, "");

    // The report leaves the records in place; an empty tracker says so.
    EXPECT_EQ(Listing(), gBoth);
    // Once both records are gone, CheckLeaks prints one line and makes no report.
    FTracker->RemoveTrack(0x1000);
    FTracker->RemoveTrack(0x2000);
    testing::internal::CaptureStdout();
    auto const none = ReportsDuring([&] { FTracker->CheckLeaks(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No leaks detected.\n");
    EXPECT_TRUE(none.empty());
}

struct First
{
    virtual ~First() = default;
    long a = 1;
};

struct Second
{
    virtual ~Second() = default;
    long b = 2;
};

// Both has two polymorphic bases. Its Second part lies at an offset inside the block, so deleting
// through Second* gives the tracker an interior address.
struct Both : First, Second
{
};

struct Throwing
{
    // The constructor stores its own address here before throwing, so the test can look for the
    // record afterwards.
    static inline void* sAddress = nullptr;

    Throwing()
    {
        sAddress = this;
        throw std::runtime_error("refused");
    }
};

TEST(TrackedAllocation, BlocksAreRecordedAndRemovedByTheirDeletion)
{
    auto const reports = ReportsDuring([] {
        // A request for zero bytes still yields a block that can be written and then deleted
        // without a report.
        char* const empty = TRACKED_NEW char[0];
        empty[0] = 'x'; // a zero-byte request still gives a usable byte
        Global::TrackedDeleteArray(empty);

        Both* const both = TRACKED_NEW Both();
        Second* const second = both;
        EXPECT_NE(static_cast<void*>(second), static_cast<void*>(both));
        Global::TrackedDelete(second); // found by containment

        // Deleting null in either form makes no report.
        Global::TrackedDelete(static_cast<int*>(nullptr));
        Global::TrackedDeleteArray(static_cast<int*>(nullptr));
    });
    EXPECT_TRUE(reports.empty());
}

TEST(TrackedAllocation, ConstructorThatThrowsLeavesNoRecord)
{
    EXPECT_THROW(static_cast<void>(TRACKED_NEW Throwing()), std::runtime_error);
    // The record is gone: removing it again is reported as unknown.
    auto const reports =
        ReportsDuring([] { Global::gMemoryManager.RemoveTrack(reinterpret_cast<unsigned long>(Throwing::sAddress)); });
    // Exactly one report is expected: the failed construction has already removed the record.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, gUnknown);
}

// The tracker's whole listing, as the leak report would print it now.
std::string GlobalListing()
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Global::gMemoryManager.CheckLeaks();
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

// Out of memory: the installed new-handler is asked and the request tried
// again, until no handler is left; then std::bad_alloc, with nothing recorded.
TEST(TrackedAllocation, OutOfMemoryAsksTheNewHandlerThenThrows)
{
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so nothing below runs under the address sanitizer.
    GTEST_SKIP() << "the address sanitizer's allocator ends the program instead of asking the new-handler";
#endif
    // Static, because the lambda given to set_new_handler has no captures: it must convert to a
    // plain function pointer.
    static int handlerCalls = 0;
    // max/2 bytes cannot be supplied. The volatile value is read when the program runs, not fixed
    // when it is compiled.
    std::size_t volatile const tooLarge = std::numeric_limits<std::size_t>::max() / 2;
    struct
    {
        char const* name;
        // Both the object form and the array form of the tracked operator new take the same
        // arguments, so one loop tests both.
        void* (*allocate)(std::size_t, char const*, int);
    } const forms[] = {
        {"object",
         [](std::size_t parSize, char const* parFile, int parLine) { return operator new(parSize, parFile, parLine); }},
        {"array", [](std::size_t parSize, char const* parFile,
                     int parLine) { return operator new[](parSize, parFile, parLine); }},
    };
    // A snapshot of the global tracker; comparing it after both attempts shows that failed
    // requests added no record.
    std::string const before = GlobalListing();
    for (auto const& form : forms)
    {
        handlerCalls = 0;
        // The handler counts its calls, and on the third it removes itself. The next failed try
        // finds no handler and throws std::bad_alloc, so handlerCalls ends at exactly 3.
        std::new_handler const previous = std::set_new_handler([] {
            if (++handlerCalls == 3)
                std::set_new_handler(nullptr);
        });
        EXPECT_THROW(static_cast<void>(form.allocate(tooLarge, "Sources/Huge", 1)), std::bad_alloc) << form.name;
        // The previous handler is put back before the check, so a failure here still leaves the
        // process's handler in place.
        std::set_new_handler(previous);
        EXPECT_EQ(handlerCalls, 3) << form.name;
    }
    EXPECT_EQ(GlobalListing(), before);
}

TEST(LeakReportAtExit, CleanRunSaysNoLeaks)
{
    // Both runs must print only "No leaks detected." and nothing on standard error. For
    // "singleton-left-over" this shows the forgotten singleton is released before the leak report.
    for (char const* scenario : {"clean", "singleton-left-over"})
    {
        auto const result = FoundationTest::RunProbe({scenario});
        EXPECT_EQ(result.exitCode, 0) << scenario;
        EXPECT_EQ(result.output, "No leaks detected.\n") << scenario;
        EXPECT_EQ(result.errors, "") << scenario;
    }
}

TEST(LeakReportAtExit, TwoLeaksAreListedInAddressOrder)
{
    auto const result = FoundationTest::RunProbe({"two-leaks"});
    EXPECT_EQ(result.exitCode, 0);

    unsigned long addresses[2] = {};
    int lines[2] = {};
    int consumed = 0;
    // sscanf returns 4 when all four values are matched, and %n stores how many characters it
    // used, which is where the leak report starts.
    ASSERT_EQ(std::sscanf(result.output.c_str(), "blocks: %lx %d %lx %d\n%n", &addresses[0], &lines[0], &addresses[1],
                          &lines[1], &consumed),
              4)
        << result.output;
    // Builds the expected listing line for one block. The int is listed as 4 bytes, the zero-byte
    // char array as 1 byte, and the file without its folder.
    auto line = [&](int parBlock, char const* parSize) {
        std::ostringstream text;
        text << "0x" << std::hex << addresses[parBlock] << std::dec << " (" << parSize
             << " bytes): FoundationProbe.cpp (" << lines[parBlock] << ")\n";
        return text.str();
    };
    std::string const intLine = line(0, "4");
    std::string const charLine = line(1, "1");
    // The allocator decides which block has the lower address; the listing is in address order, so
    // the expected order follows it.
    bool const inOrder = addresses[0] < addresses[1];
    EXPECT_EQ(result.output.substr(static_cast<std::size_t>(consumed)),
              "Leaks: 2\nMap: \n" + (inOrder ? intLine + charLine : charLine + intLine) + "\n");

    auto const reports = FoundationTest::ParseReports(result.errors);
    // Besides the listing, the leak report makes one "Error|false" report on standard error.
    EXPECT_EQ(FoundationTest::Summaries(reports), std::vector<std::string>{"Error|false"});
}
} // namespace
