// Singletons: explicit creation and deletion, and their misuse.
#include <gtest/gtest.h>

#include "FoundationTestSupport.h"
#include "utility/Sources/Singleton.h"

using FoundationTest::ReportsDuring;
using FoundationTest::Summaries;

namespace
{
// A test singleton that counts its destructions and records the line of its creation check.
class Registry : public Global::Singleton<Registry>
{
public:
    // Static counters outlive each test, so the tests that read sDestroyed set it back to 0 first.
    static inline int sDestroyed = 0;
    static inline unsigned int sCreateLine = 0;

    static void CreateInstance()
    {
        // Stores the line of the ASSERT_ERROR below, so the report's line can be compared with it.
        sCreateLine = __LINE__ + 1;
        ASSERT_ERROR(FInstance == nullptr);
        FInstance = TRACKED_NEW Registry();
    }

    ~Registry() override { ++sDestroyed; }
};

TEST(Singleton, CreatedAndDeletedExplicitly)
{
    auto const reports = ReportsDuring([] {
        EXPECT_FALSE(Registry::HasInstance());
        EXPECT_EQ(Registry::GetInstance(), nullptr);
        Registry::CreateInstance();
        EXPECT_TRUE(Registry::HasInstance());
        EXPECT_NE(Registry::GetInstance(), nullptr);
        Registry::DeleteInstance();
        EXPECT_FALSE(Registry::HasInstance());
        EXPECT_EQ(Registry::GetInstance(), nullptr);
    });
    EXPECT_TRUE(reports.empty());
}

TEST(Singleton, CreatingTwiceReplacesTheFirstInstance)
{
    Registry::sDestroyed = 0;
    Registry* first = nullptr;
    auto const reports = ReportsDuring([&] {
        Registry::CreateInstance();
        first = Registry::GetInstance();
        // The second creation is reported but still goes ahead: the first instance is destroyed
        // (sDestroyed 1) and a new one takes its place.
        Registry::CreateInstance();
    });
    ASSERT_EQ(Summaries(reports), std::vector<std::string>{"Error|FInstance == nullptr"});
    // The report names this file, because the check is in CreateInstance, defined here.
    EXPECT_EQ(reports[0].file, "SingletonTests.cpp");
    EXPECT_EQ(reports[0].line, Registry::sCreateLine);
    EXPECT_EQ(Registry::sDestroyed, 1);
    EXPECT_NE(Registry::GetInstance(), nullptr);
    EXPECT_NE(Registry::GetInstance(), first);
    Registry::DeleteInstance();
    // Deleting the replacement is the second destruction.
    EXPECT_EQ(Registry::sDestroyed, 2);
}

TEST(Singleton, DeletingTwiceReportsAndChangesNothing)
{
    Registry::CreateInstance();
    auto const reports = ReportsDuring([] {
        // The second deletion is reported as Fatal from Singleton.h and changes nothing further.
        Registry::DeleteInstance();
        Registry::DeleteInstance();
    });
    ASSERT_EQ(Summaries(reports), std::vector<std::string>{"Fatal|FInstance != nullptr"});
    EXPECT_TRUE(reports[0].file.ends_with("Sources/Singleton.h")) << reports[0].file;
    EXPECT_FALSE(Registry::HasInstance());
}

TEST(Singleton, ObserverLeftAttachedIsReportedAndTheInstanceDeleted)
{
    Registry::sDestroyed = 0;
    Registry::CreateInstance();
    // Raises the observer count with no safeptr to lower it again, so the count is still 1 at
    // deletion.
    Registry::GetInstance()->AddSafeRef(); // what a forgotten safeptr leaves behind
    auto const reports = ReportsDuring([] { Registry::DeleteInstance(); });
    // The leftover observer is reported, yet the instance is still destroyed and cleared.
    EXPECT_EQ(Summaries(reports), std::vector<std::string>{"Error|FSafeNb == 0"});
    EXPECT_EQ(Registry::sDestroyed, 1);
    EXPECT_FALSE(Registry::HasInstance());
}
} // namespace
