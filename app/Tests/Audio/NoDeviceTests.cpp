// A machine without a sound card: the device reports once and says so, the
// pool holds no source, and no OpenAL error is reported afterwards.
#include "AssertReports.h"
#include "ClavinaFixture.h"

#include "app/Sources/Audio/AudioSourcesManager.h"
#include "app/Sources/Audio/OpenalManager.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

using namespace Global;
using AudioTest::Report;
using AudioTest::ReportsOf;

namespace
{
TEST(NoAudioDevice, RunsSilentlyWithOneReportAndOneMessage)
{
    OpenalManager* manager = TRACKED_NEW OpenalManager();
    ::testing::internal::CaptureStdout();
    std::vector<Report> reports = ReportsOf([&] { manager->Init(); });
    std::string const output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(reports, (std::vector<Report>{{"Error", "FDevice != nullptr", ""}}));
    EXPECT_EQ(output, "No audio output device: Clavina runs without sound.\n");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    AudioSourcesManager* pool = nullptr;
    reports = ReportsOf([&] {
        pool = TRACKED_NEW AudioSourcesManager(88);
        EXPECT_FALSE(pool->HasAvailableSource());
        TrackedDelete(pool);
    });
    EXPECT_TRUE(reports.empty()) << reports.front();

    // The start already told the user: the stop that follows it is quiet,
    // and only a second stop is out of place.
    reports = ReportsOf([&] { manager->Stop(); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    reports = ReportsOf([&] { manager->Stop(); });
    EXPECT_EQ(reports,
              (std::vector<Report>{{"Fatal", "FDevice != nullptr", ""}, {"Fatal", "FContext != nullptr", ""}}));
    reports = ReportsOf([&] { TrackedDelete(manager); });
    EXPECT_TRUE(reports.empty()) << reports.front();
}
} // namespace

namespace
{
using AudioTest::ClavinaTest;

TEST_F(ClavinaTest, PianoWithoutDeviceIsSilentAndQuiet)
{
    std::vector<Report> reports = ReportsOf([&] {
        MakeClavina();
        FClavina->PlayNote(40, 1.f, Music::NoteLabel::Bass);
        FClavina->PauseNote(40);
        FClavina->ContinueNote(40);
        FClavina->StopNote(40);
        FClavina->SetSustain(true);
        for (int step = 0; step < 200; ++step)
            FClavina->Update();
        FClavina->CleanUp();
    });
    EXPECT_TRUE(reports.empty()) << reports.front();
    // The panel still shows what is played.
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"play 40 1 2", "stop 40", "sustain 1"}));
}
} // namespace
