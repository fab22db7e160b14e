// The notice items and the play-time item, run on the render thread: the
// checks of their constructors, what each action calls on the music panel,
// and the snapshot of the piece that a SetMusic notice carries.
#include "PlaybackFixture.h"

#include "app/Sources/Music/MusicNotices.h"

using namespace Global;
using Music::MusicAction::Type;
using TestSupport::Report;

namespace
{
// The test thread is registered as the render thread, and one ExecuteAll on the to-render queue
// stands for a frame.
class NoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        FPanel = TRACKED_NEW PlaybackTest::MusicPanelRecorder();
    }
    void TearDown() override
    {
        // Runs one last frame so items still queued have run before the panel and the queue go
        // away.
        Frame();
        FPanel = nullptr;
        SynchronisationManagerToRender::DeleteInstance();
        ThreadManager::DeleteInstance();
    }

    std::vector<std::string> Frame()
    {
        // Clears the calls first, so each frame returns only its own calls.
        FPanel->FCalls.clear();
        SynchronisationManagerToRender::GetInstance()->ExecuteAll();
        return FPanel->FCalls;
    }

    static std::vector<std::string> Conditions(std::string const& parErrors)
    {
        std::vector<std::string> conditions;
        for (Report const& report : TestSupport::ParseReports(parErrors))
            conditions.push_back(report.level + " " + report.condition);
        return conditions;
    }

    scopedptr<PlaybackTest::MusicPanelRecorder> FPanel;
};

// The argument types choose the item's constructor, which is why callers cast to unsigned char for
// the tempo, float for size and speed, and a const generator pointer for the piece.
template <typename... Args>
void Notice(Args... parArgs)
{
    ISynchronisationItem::Post(TRACKED_NEW Music::MusicSynchronisationItemToRender(parArgs...));
}

TEST_F(NoticesTest, EachActionCallsItsPanelOperation)
{
    Music::MusicGenerator generator;
    // A structure with two states, so SetMusic reports 2.
    generator.GenerateMusic(PlaybackTest::MakeStructure({{90, 3, 1, {{0.0f, 1.0f, {0}}, {1.0f, 1.0f, {2}}}}}));
    Music::IMusicPanel* const panel = FPanel.Get();
    Notice(panel, Music::MusicAction::StopMusic);
    Notice(panel, Music::MusicAction::SetSize, 8.5f);
    Notice(panel, Music::MusicAction::SetTempo, static_cast<unsigned char>(90));
    Notice(panel, Music::MusicAction::SetMusic, static_cast<Music::MusicGenerator const*>(&generator));
    Notice(panel, Music::MusicAction::PlayMusic);
    Notice(panel, Music::MusicAction::PauseMusic);
    Notice(panel, Music::MusicAction::SetSpeed, 0.25f);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"StopMusic", "SetSize 8.5", "SetTempo 90", "SetMusic 2", "PlayMusic",
                                                 "PauseMusic", "SetSpeed 0.25"}));
}

TEST_F(NoticesTest, SetMusicCarriesTheStatesOfItsPostingTimeNotTheLiveOnes)
{
    Music::MusicGenerator generator;
    generator.GenerateMusic(PlaybackTest::MakeStructure({{60, 4, 1, {{0.0f, 1.0f, {0}}, {1.0f, 1.0f, {2}}}}}));
    std::vector<Music::PlayerState> const posted = generator.GetMusic().states;
    Notice(FPanel.Get(), Music::MusicAction::SetMusic, static_cast<Music::MusicGenerator const*>(&generator));
    // The next composition clears and refills the generator before the frame.
    generator.GenerateMusic(PlaybackTest::MakeStructure({{60, 4, 2, {{0.5f, 1.0f, {4}}}}}));
    EXPECT_EQ(Frame(), std::vector<std::string>{"SetMusic 2"});
    ASSERT_EQ(FPanel->FMusic.size(), 1u);
    ASSERT_EQ(FPanel->FMusic.front()->size(), posted.size());
    for (std::size_t i = 0; i < posted.size(); ++i)
    {
        EXPECT_EQ((*FPanel->FMusic.front())[i].time, posted[i].time);
        EXPECT_EQ((*FPanel->FMusic.front())[i].notes.front().key, posted[i].notes.front().key);
    }
}

TEST_F(NoticesTest, ConstructorChecksReportAMismatchAndTheNoticeStillRuns)
{
    Music::IMusicPanel* const panel = FPanel.Get();
    struct Case
    {
        std::function<void()> post;
        std::string condition;
        std::string call;
    };
    // A value of the wrong type for the action is reported when the item is built, yet the notice
    // still runs. A value it does not get shows as 0, and a value it does not use is ignored.
    Case const cases[] = {
        {[&] { Notice(panel, Music::MusicAction::SetSpeed); },
         "Error parAction == MusicAction::StopMusic || parAction == MusicAction::PlayMusic || parAction == "
         "MusicAction::PauseMusic",
         "SetSpeed 0"},
        {[&] { Notice(panel, Music::MusicAction::PlayMusic, 2.0f); },
         "Error parAction == MusicAction::SetSize || parAction == MusicAction::SetSpeed", "PlayMusic"},
        {[&] { Notice(panel, Music::MusicAction::SetSize, static_cast<unsigned char>(7)); },
         "Error parAction == MusicAction::SetTempo", "SetSize 0"},
    };
    for (Case const& test : cases)
    {
        EXPECT_EQ(Conditions(TestSupport::StderrOf(test.post)), std::vector<std::string>{test.condition});
        EXPECT_EQ(Frame(), std::vector<std::string>{test.call});
    }
}

TEST_F(NoticesTest, MissingPanelOrPieceOrUnknownActionIsReportedAndSkipped)
{
    std::string const errors = TestSupport::StderrOf([&] {
        // A null panel, a null piece and the action 7, which is outside the actions. The test
        // expects five reports, in the order listed, and no call on the panel.
        Notice(static_cast<Music::IMusicPanel*>(nullptr), Music::MusicAction::PlayMusic);
        Notice(FPanel.Get(), Music::MusicAction::SetMusic, static_cast<Music::MusicGenerator const*>(nullptr));
        Notice(FPanel.Get(), static_cast<Type>(7));
        EXPECT_EQ(Frame(), std::vector<std::string>{});
    });
    EXPECT_EQ(
        Conditions(errors),
        (std::vector<std::string>{"Fatal FMusic != nullptr",
                                  "Error parAction == MusicAction::StopMusic || parAction == "
                                  "MusicAction::PlayMusic || parAction == MusicAction::PauseMusic",
                                  "Fatal FMusicController != nullptr", "Fatal FMusic != nullptr", "Warning false"}));
}

TEST_F(NoticesTest, ManyTimesBetweenTwoFramesReachThePanelOnceWithTheLast)
{
    // A lasting item: it stays queued across frames and delivers a time only after SetTimer.
    scopedptr<Music::MusicTimerSynchronisationItemToRender> timer =
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicTimerSynchronisationItemToRender(FPanel.Get()));
    EXPECT_EQ(Frame(), std::vector<std::string>{}); // nothing before the first time
    for (int step = 1; step <= 50; ++step)
        timer->SetTimer(step / 100.0f);
    EXPECT_EQ(Frame(), std::vector<std::string>{"SetTimer 0.5"});
    EXPECT_EQ(Frame(), std::vector<std::string>{});
    timer = nullptr;

    EXPECT_EQ(Conditions(TestSupport::StderrOf([] {
                  // An item without a panel gives two Fatal reports across posting, setting and
                  // running it, and calls nothing.
                  scopedptr<Music::MusicTimerSynchronisationItemToRender> orphan =
                      ISynchronisationItem::Post(TRACKED_NEW Music::MusicTimerSynchronisationItemToRender(nullptr));
                  orphan->SetTimer(1.0f);
                  SynchronisationManagerToRender::GetInstance()->ExecuteAll();
              })),
              (std::vector<std::string>{"Fatal FMusicController != nullptr", "Fatal FMusicController != nullptr"}));
}
} // namespace
