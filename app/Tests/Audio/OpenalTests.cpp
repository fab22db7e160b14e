// The OpenAL device and the pool of sources, on OpenAL Soft's null backend.
#include "AssertReports.h"

#include "app/Sources/Audio/AudioSourcesManager.h"
#include "app/Sources/Audio/OpenalManager.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/SmartPointer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Global;
using AudioTest::Report;
using AudioTest::ReportsOf;

namespace
{
// GetErrorFromEnum maps each OpenAL error code to its constant's name; every code outside
// AL_NO_ERROR and the five errors, including 1, -1 and the code one past AL_OUT_OF_MEMORY, maps to
// "Invalid Error.", so a shifted or too-wide range fails here.
TEST(OpenalErrorNames, NamesEveryOpenalErrorAndNothingElse)
{
    struct Case
    {
        int code;
        char const* name;
    };
    Case const cases[] = {
        {0, "AL_NO_ERROR"},          {40961, "AL_INVALID_NAME"},      {40962, "AL_INVALID_ENUM"},
        {40963, "AL_INVALID_VALUE"}, {40964, "AL_INVALID_OPERATION"}, {40965, "AL_OUT_OF_MEMORY"},
        {1, "Invalid Error."},       {-1, "Invalid Error."},          {40966, "Invalid Error."},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(GetErrorFromEnum(c.code), c.name) << c.code;
}

// Init must leave a context current and the listener at (0, 0, -5).
TEST(OpenalManager, OpensTheDevicePlacesTheListenerAndClosesCleanly)
{
    OpenalManager* manager = TRACKED_NEW OpenalManager();
    std::vector<Report> reports = ReportsOf([&] { manager->Init(); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    ASSERT_NE(alcGetCurrentContext(), nullptr);

    // Filled with ones first, so a call that writes nothing cannot pass as the expected zeros.
    ALfloat position[3] = {1.f, 1.f, 1.f};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(position[0], 0.f);
    EXPECT_EQ(position[1], 0.f);
    EXPECT_EQ(position[2], -5.f);

    // A clean shutdown reports nothing: the error state is read while the
    // context is still current.
    reports = ReportsOf([&] { manager->Stop(); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    // Stopping again: both handles are gone.
    reports = ReportsOf([&] { manager->Stop(); });
    // The second Stop meets two null handles and raises a Fatal check for each, device first and
    // then context; the destructor that follows finds both null and reports nothing.
    EXPECT_EQ(reports,
              (std::vector<Report>{{"Fatal", "FDevice != nullptr", ""}, {"Fatal", "FContext != nullptr", ""}}));
    reports = ReportsOf([&] { TrackedDelete(manager); });
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// A manager deleted without Stop reports an Error for each handle it still holds, and the test
// then closes the context and device by hand so that none is left current for the next test.
TEST(OpenalManager, DestroyedWhileOpenReportsBothHandles)
{
    OpenalManager* manager = TRACKED_NEW OpenalManager();
    manager->Init();
    std::vector<Report> reports = ReportsOf([&] { TrackedDelete(manager); });
    EXPECT_EQ(reports,
              (std::vector<Report>{{"Error", "FDevice == nullptr", ""}, {"Error", "FContext == nullptr", ""}}));

    // The destructor closed nothing: the context is still current.
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    ALCdevice* device = alcGetContextsDevice(context);
    // The context stops being current before it is destroyed, and the device is closed only after
    // its last context is gone, as OpenAL requires.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// Everything below needs a current context.
class OpenalTest : public ::testing::Test
{
protected:
    // The ASSERT keeps a test body from running without a current context.
    void SetUp() override
    {
        FManager = TRACKED_NEW OpenalManager();
        FManager->Init();
        ASSERT_NE(alcGetCurrentContext(), nullptr);
    }
    void TearDown() override
    {
        // Stop runs before the pointer is reset, so the destructor finds null handles and stays
        // quiet.
        FManager->Stop();
        FManager = nullptr;
    }

    scopedptr<OpenalManager> FManager;
};

// Setting a property on a name that is no source raises AL_INVALID_NAME; AL_CHECK_ERROR turns it
// into an Error whose message is the code and its name.
TEST_F(OpenalTest, ErrorCheckReportsAnOpenalErrorWithItsName)
{
    ALuint const notASource = 123456;
    alSourcef(notASource, AL_GAIN, 1.f);
    std::vector<Report> reports = ReportsOf([] { AL_CHECK_ERROR(); });
    EXPECT_EQ(reports,
              (std::vector<Report>{{"Error", "error == AL_NO_ERROR || error == -1", "40961: AL_INVALID_NAME"}}));
    // Reading the error cleared it.
    reports = ReportsOf([] { AL_CHECK_ERROR(); });
    EXPECT_TRUE(reports.empty());
}

// The pool works as a stack: it lends the most recently created or freed source first.
TEST_F(OpenalTest, PoolLendsTheLastCreatedOrLastFreedSourceFirst)
{
    scopedptr<AudioSourcesManager> pool = TRACKED_NEW AudioSourcesManager(3);
    std::vector<uint32_t> lent;
    while (pool->HasAvailableSource())
        lent.push_back(pool->GetAvailableSource());
    ASSERT_EQ(lent.size(), 3u);
    // OpenAL Soft numbers new sources upwards: reverse creation order.
    EXPECT_GT(lent[0], lent[1]);
    EXPECT_GT(lent[1], lent[2]);
    for (uint32_t source : lent)
        EXPECT_EQ(alIsSource(source), AL_TRUE);

    // Freeing lent[1] and then lent[0] puts lent[0] on top, so it comes back first, then lent[1];
    // lent[2] is still lent, so nothing is left.
    pool->FreeSource(lent[1]);
    pool->FreeSource(lent[0]);
    EXPECT_EQ(pool->GetAvailableSource(), lent[0]);
    EXPECT_EQ(pool->GetAvailableSource(), lent[1]);
    EXPECT_FALSE(pool->HasAvailableSource());

    for (uint32_t source : lent)
        pool->FreeSource(source);
    // All three sources were returned, so destruction reports nothing, and the loop below shows
    // that it deleted the OpenAL sources.
    std::vector<Report> reports = ReportsOf([&] { pool = nullptr; });
    EXPECT_TRUE(reports.empty()) << reports.front();
    for (uint32_t source : lent)
        EXPECT_EQ(alIsSource(source), AL_FALSE);
}

TEST_F(OpenalTest, PoolRefusesWhatWouldBreakItsBookkeeping)
{
    scopedptr<AudioSourcesManager> pool = TRACKED_NEW AudioSourcesManager(2);
    uint32_t const first = pool->GetAvailableSource();
    uint32_t const second = pool->GetAvailableSource();

    // Taking from an empty pool yields no source of the pool.
    uint32_t none = 1;
    // The Fatal check fires but the call still returns a value; none starts at 1 and only has to
    // differ from both lent names.
    std::vector<Report> reports = ReportsOf([&] { none = pool->GetAvailableSource(); });
    EXPECT_EQ(reports, (std::vector<Report>{{"Fatal", "HasAvailableSource()", ""}}));
    EXPECT_NE(none, first);
    EXPECT_NE(none, second);

    // Freeing twice, or freeing a stranger, never puts a name in twice.
    pool->FreeSource(first);
    reports = ReportsOf([&] {
        pool->FreeSource(first);
        pool->FreeSource(987654);
    });
    // The same report covers both cases: first is already free, and 987654 was never lent.
    Report const notLent{"Fatal", "FBusySources.find(parSource) != FBusySources.end()", ""};
    EXPECT_EQ(reports, (std::vector<Report>{notLent, notLent}));
    // Only one copy of first went back into the pool, so a single take empties it.
    EXPECT_EQ(pool->GetAvailableSource(), first);
    EXPECT_FALSE(pool->HasAvailableSource());

    // Destroyed with sources lent out: reported, and every source is deleted.
    reports = ReportsOf([&] { pool = nullptr; });
    // Sources still lent out give an Error rather than a Fatal report, and their OpenAL names are
    // deleted all the same.
    EXPECT_EQ(reports, (std::vector<Report>{{"Error", "FBusySources.empty()", ""}}));
    EXPECT_EQ(alIsSource(first), AL_FALSE);
    EXPECT_EQ(alIsSource(second), AL_FALSE);
}

// A count of zero or below fails the FNbSources > 0 check at construction, yet the object still
// exists, lends nothing and is deleted without a report.
TEST_F(OpenalTest, PoolOfNoSourcesHasNoneToLend)
{
    for (int count : {0, -4})
    {
        SCOPED_TRACE(count);
        AudioSourcesManager* pool = nullptr;
        std::vector<Report> reports = ReportsOf([&] { pool = TRACKED_NEW AudioSourcesManager(count); });
        EXPECT_EQ(reports, (std::vector<Report>{{"Fatal", "FNbSources > 0", ""}}));
        EXPECT_FALSE(pool->HasAvailableSource());
        reports = ReportsOf([&] { TrackedDelete(pool); });
        EXPECT_TRUE(reports.empty()) << reports.front();
    }
}
} // namespace
