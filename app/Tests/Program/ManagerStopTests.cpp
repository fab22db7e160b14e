// The application manager's shutdown, on the real program under the test's
// X server (scripts/test_env.sh): work left in the queues when the loops end
// is dropped unrun before the screens go.
#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Screen/PianoScreen.h"
#include "app/Sources/Utility/Manager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Tests/Support/AssertReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace Global;

namespace
{
// Work for the piano's instrument, as the stop of a note held by the mouse
// is when the piano screen goes: it keeps a pointer to the instrument, which
// the screen deletes, and counts its runs. The screens go when the manager
// lets its screen loader go; deleted after that, the item lets go of a
// deleted instrument.
template <class Base>
class InstrumentItem : public Base
{
public:
    InstrumentItem(Clavina* parClavina, std::atomic<int>* parRuns)
        : FClavina(parClavina)
        , FRuns(parRuns)
    {
    }
    ~InstrumentItem() override
    {
        if (!Manager::HasInstance() || Manager::GetInstance()->GetScreenLoader() == nullptr)
            ADD_FAILURE() << "a work item for the instrument outlived the screens";
    }
    void VirtualExecute() override { ++*FRuns; }

private:
    safeptr<Clavina> FClavina;
    std::atomic<int>* FRuns;
};

// The program asked to quit as soon as it starts: it loads the main menu,
// leaves it for no screen and ends both loops. Work for the instrument is
// then handed to each of the four queues, as work posted during the quit is
// left there when the loops end. Stop must delete it unrun before the
// screens go (a pointer left on the instrument is reported when it dies),
// and nothing the program made is left.
TEST(ManagerStopTest, WorkLeftWhenTheLoopsEndIsDroppedUnrunBeforeTheScreensGo)
{
    std::string const oldGlobalPath = gGlobalPath;
    std::string const oldCommonPath = gCommonPath;
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    SetCommonPath("common");
    Manager::CreateInstance();
    Manager* const manager = Manager::GetInstance();
    manager->Init();
    manager->RequestQuit();
    manager->Run();

    ScreenLoader* const loader = manager->GetScreenLoader();
    EXPECT_EQ(loader->GetActiveScreen(), ProjectScreen::Length);
    Clavina* const clavina = static_cast<PianoScreen*>(loader->GetScreen(ProjectScreen::Piano))->GetClavina();
    std::atomic<int> runs{0};
    ISynchronisationItem::Post(TRACKED_NEW InstrumentItem<ISynchronisationItemToUpdate>(clavina, &runs));
    ISynchronisationItem::Post(TRACKED_NEW InstrumentItem<IPrioritySynchronisationItemToUpdate>(clavina, &runs));
    ISynchronisationItem::Post(TRACKED_NEW InstrumentItem<ISynchronisationItemToRender>(clavina, &runs));
    ISynchronisationItem::Post(TRACKED_NEW InstrumentItem<IPrioritySynchronisationItemToRender>(clavina, &runs));

    std::vector<std::string> reports;
    for (TestSupport::Report const& report : TestSupport::ReportsOf([&] {
             manager->Stop();
             Singleton<Manager>::DeleteInstance();
         }))
        reports.push_back(report.level + " " + report.file + " (" + report.condition + ")");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(reports, std::vector<std::string>{});
    testing::internal::CaptureStdout();
    gMemoryManager.CheckLeaks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No leaks detected.\n");
    SetGlobalPath(oldGlobalPath.c_str());
    SetCommonPath(oldCommonPath.c_str());
}
} // namespace
