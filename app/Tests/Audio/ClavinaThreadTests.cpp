// The piano across the program's two threads: the update loop plays notes
// and runs the fade tick while the render thread takes the panel notices.
#include "ClavinaFixture.h"

#include "utility/Sources/Thread/SynchronisationItem.h"

#include <chrono>
#include <functional>

using namespace Global;
using AudioTest::ClavinaTest;
using AudioTest::Report;
using AudioTest::ReportsOf;

namespace
{
class QuitListener : public IListener
{
public:
    void Call() override {}
};

// Runs a piece of test code on the update thread, at its next step.
class UpdateStep : public ISynchronisationItemToUpdate
{
public:
    explicit UpdateStep(std::function<void()> parStep)
        : FStep(std::move(parStep))
    {
    }
    void VirtualExecute() override { FStep(); }

private:
    std::function<void()> FStep;
};

TEST_F(ClavinaTest, UpdateThreadPlaysWhileRenderThreadShowsTheNotes)
{
    refptr<IListener> quit = TRACKED_NEW QuitListener();
    FUpdater->Init(quit.Get());
    MakeClavina();
    std::thread updateThread([this] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        FUpdater->Run();
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
    });

    // Played as a piece would be: note on, pedal, note off, with the fade
    // tick running between the steps.
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
    {
        uint8_t const key = static_cast<uint8_t>((i * 7) % 88);
        bool const pedal = i % 10 < 5;
        TRACKED_NEW UpdateStep([this, key, pedal] {
            FClavina->PlayNote(key, 0.5f, Music::NoteLabel::Bass);
            FClavina->SetSustain(pedal);
        });
        TRACKED_NEW UpdateStep([this, key] { FClavina->StopNote(key); });
        expected.push_back("play " + std::to_string(key) + " 0.5 2");
        if (i % 10 == 0 || i % 10 == 5)
            expected.push_back(std::string("sustain ") + (pedal ? "1" : "0"));
        expected.push_back("stop " + std::to_string(key));
    }

    std::vector<std::string> shown;
    std::vector<Report> reports = ReportsOf([&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shown.size() < expected.size() && std::chrono::steady_clock::now() < deadline)
        {
            for (std::string const& call : DrainNotices())
                shown.push_back(call);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Let the fade tick free the released notes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        FUpdater->Quit();
        updateThread.join();
        FClavina->CleanUp();
    });
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(shown, expected);

    FClavina = nullptr;
    FUpdater->Stop();
}
} // namespace
