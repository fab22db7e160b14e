// The program shell without a window: the start-up paths printed for each
// number of arguments, and the bounded speed of the update loop.
#include "app/Sources/Program.h"
#include "app/Sources/Utility/Updater.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{
using namespace Global;

// Reads the /proc/self/exe link, so it needs a Linux-style /proc; its parent is the folder of the
// running test binary, and every expected path below is built from it.
std::string ExecutableFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Covers zero to three extra arguments. The first is appended to the executable folder as plain
// text with no separator added, so "res" gives folder + "res". The second becomes the common path,
// and a third is not used.
TEST(ShellTest, PathsForEachNumberOfArguments)
{
    std::string const folder = ExecutableFolder();
    struct Case
    {
        std::vector<char const*> arguments;
        std::string resources;
        std::string common;
    };
    Case const cases[] = {
        {{}, folder, ""},
        {{"/../res"}, folder + "/../res", ""},
        {{"res"}, folder + "res", ""},
        {{"/../../resources", "common"}, folder + "/../../resources", "common"},
        {{"/../../resources", "common", "ignored"}, folder + "/../../resources", "common"},
    };
    for (Case const& c : cases)
    {
        // argv is shaped like what main receives: a program name first and a null pointer last,
        // which the count passed below leaves out.
        std::vector<char*> argv = {const_cast<char*>("Clavina")};
        for (char const* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        // Both globals are cleared so that a case setting no common path is compared with an empty
        // string, not with the previous case's value.
        SetGlobalPath("");
        SetCommonPath("");
        testing::internal::CaptureStdout();
        RegisterRessourcesPath(static_cast<int>(argv.size() - 1), argv.data());
        std::string const printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed,
                  "Path: " + folder + "\nRessources Path: " + c.resources + "\nCommon Path: " + c.common + "\n");
        EXPECT_EQ(gGlobalPath, c.resources);
        EXPECT_EQ(gCommonPath, c.common);
    }
}

// The speed keys' item on a real update queue, run by hand on this thread
// registered as the update thread.
class SpeedTest : public testing::Test
{
protected:
    // Registering this thread as the update thread lets the items posted by Press run here when
    // the queue is drained; the destructor tears down in the reverse order.
    SpeedTest()
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        SynchronisationManagerToUpdate::CreateInstance();
    }
    ~SpeedTest() override
    {
        Singleton<SynchronisationManagerToUpdate>::DeleteInstance();
        ThreadManager::DeleteInstance();
    }

    // Posting and then draining at once makes each key take effect before the next line checks the
    // speed.
    void Press(int parKey)
    {
        ISynchronisationItem::Post(TRACKED_NEW UpdaterInputSyncronisationItem(FUpdater, parKey));
        SynchronisationManagerToUpdate::GetInstance()->ExecuteAll();
    }

    // Member initialisers run before the constructor body, so this Updater exists before the
    // managers are created and outlives their deletion in the destructor body.
    scopedptr<Updater> FUpdater = TRACKED_NEW Updater();
};

TEST_F(SpeedTest, KeysDoubleHalveAndResetWithinBounds)
{
    // From speed 1, three Add presses double it to 8. Multiply then resets it to 1, and one Add
    // followed by one Subtract returns to 1. Forty Adds or eighty Subtracts end held at the
    // bounds.
    Press(UpdaterInputListener::KeypadAdd);
    Press(UpdaterInputListener::KeypadAdd);
    Press(UpdaterInputListener::KeypadAdd);
    EXPECT_EQ(FUpdater->GetSpeed(), 8.0f);
    EXPECT_EQ(AUpdater::StepPeriod(FUpdater->GetSpeed()), 1250u);
    Press(UpdaterInputListener::KeypadMultiply);
    EXPECT_EQ(FUpdater->GetSpeed(), 1.0f);
    Press(UpdaterInputListener::KeypadAdd);
    Press(UpdaterInputListener::KeypadSubtract);
    EXPECT_EQ(FUpdater->GetSpeed(), 1.0f);
    for (int i = 0; i < 40; ++i)
        Press(UpdaterInputListener::KeypadAdd);
    EXPECT_EQ(FUpdater->GetSpeed(), Updater::MaxSpeed);
    EXPECT_EQ(AUpdater::StepPeriod(FUpdater->GetSpeed()), 156u);
    for (int i = 0; i < 80; ++i)
        Press(UpdaterInputListener::KeypadSubtract);
    EXPECT_EQ(FUpdater->GetSpeed(), Updater::MinSpeed);
    EXPECT_EQ(AUpdater::StepPeriod(FUpdater->GetSpeed()), 640000u);
}
} // namespace
