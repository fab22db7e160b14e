// The music manager (composition, its timings on the standard output, the
// description), the player commands with their effects, the notices in the
// order the music panel receives them, and the seek item.
#include "PlaybackFixture.h"

#include "app/Sources/Music/MusicCommands.h"
#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Sources/Render/PianoScreen/PianoTerminalKeys.h"
#include "graphics/Sources/Inputs/InputManager.h"

#include <regex>

using namespace Global;
using TestSupport::Report;

namespace
{
std::string OutputOf(std::function<void()> const& parWork)
{
    // Output captured by Google Test's internal stdout capture and returned as one string.
    testing::internal::CaptureStdout();
    parWork();
    return testing::internal::GetCapturedStdout();
}

std::vector<std::string> Conditions(std::vector<Report> const& parReports)
{
    std::vector<std::string> conditions;
    for (Report const& report : parReports)
        conditions.push_back(report.level + " " + report.condition);
    return conditions;
}

std::vector<std::string> WithoutTimer(std::vector<std::string> const& parCalls)
{
    std::vector<std::string> calls;
    for (std::string const& call : parCalls)
    {
        // rfind with position 0 is a starts-with test. SetTimer calls are dropped because the time
        // they carry depends on how many steps have run.
        if (call.rfind("SetTimer", 0) != 0)
            calls.push_back(call);
    }
    return calls;
}

class MusicManagerTest : public PlaybackTest::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // The input manager must exist before MakeManager, since the manager binds the M key
        // (MKeySendsMinorOnPressOnly checks code 77).
        InputManager::CreateInstance();
        InputManager::GetInstance()->SetLayerNb(2);
    }

    void TearDown() override
    {
        // The panel is detached only when one was attached and a player exists; the manager is
        // terminated before the input manager is deleted, because Terminate removes the M binding.
        if (FManager != nullptr)
        {
            if (FHasPanel && FManager->GetMusicPlayer() != nullptr)
                FManager->SetMusicController(nullptr);
            FManager->Terminate();
            FManager = nullptr;
        }
        Singleton<InputManager>::DeleteInstance();
        PlaybackTest::TearDown();
    }

    void MakeManager(unsigned char parAlgorithm, std::wstring const& parSeed, bool parWithPanel)
    {
        // The algorithm and seed are set before Init. Algorithm 0 composes with Random, 1 with
        // PatternRepeat, and any other value falls back to Random after an error.
        FManager = TRACKED_NEW Music::MusicManager(FUpdater.Get());
        FManager->SetAlgoType(parAlgorithm, parSeed);
        FManager->Init(FPiano.Get());
        FHasPanel = parWithPanel;
        if (parWithPanel)
            FManager->SetMusicController(FPanel.Get());
    }

    // Runs a command as the update thread's next step does.
    void Command(Music::MusicInputAction::Type parAction)
    {
        // Posts the command and runs one update step, so it takes effect as it would at the update
        // thread's next step.
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicInputSyncronisationItem(FManager.Get(), parAction));
        Steps(1);
    }

    scopedptr<Music::MusicManager> FManager;
    bool FHasPanel = false;
};

// What a pattern generator on its own prints and describes for a seed.
struct Reference
{
    std::string report;
    std::wstring infos;
};

// Builds a separate generator with the same seed, so its printed report and description are what
// the manager should produce. For minor, the first composition's output is replaced by that of
// Minor alone.
Reference ReferenceOf(unsigned char parAlgorithm, std::wstring const& parSeed, bool parMinor)
{
    Music::PatternGenerator generator;
    generator.SetSeedForNextMusic(parSeed);
    Reference reference;
    reference.report = OutputOf([&] {
        if (parAlgorithm == 1)
            generator.PatternRepeat();
        else
            generator.Random();
    });
    if (parMinor)
        reference.report = OutputOf([&] { generator.Minor(); });
    reference.infos = generator.GetPropertiesAsString();
    return reference;
}

TEST_F(MusicManagerTest, EachCompositionPrintsItsReportAndTwoTimingsAndSendsItsDescription)
{
    // Two timing lines with exactly five decimals, followed by an empty line.
    std::regex const timings("Generated in [0-9]+\\.[0-9]{5}ms\nCreated in [0-9]+\\.[0-9]{5}ms\n\n");
    struct Case
    {
        unsigned char algorithm;
        bool minor;
    };
    for (Case const test : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}})
    {
        MakeManager(test.algorithm, L"11 22 33 44", true);
        // Minor changes an existing piece, so a piece is composed first and that output is thrown
        // away.
        if (test.minor)
            OutputOf([&] { FManager->GenerateMusic(); });
        std::string const output = OutputOf([&] {
            if (test.minor)
                FManager->MinorMusic();
            else
                FManager->GenerateMusic();
        });
        Reference const reference = ReferenceOf(test.algorithm, L"11 22 33 44", test.minor);
        SCOPED_TRACE(std::to_string(test.algorithm) + (test.minor ? " minor" : ""));
        // The output must begin with exactly the reference report, and what follows it must be
        // nothing but the two timings.
        ASSERT_GE(output.size(), reference.report.size());
        EXPECT_EQ(output.substr(0, reference.report.size()), reference.report);
        EXPECT_TRUE(std::regex_match(output.substr(reference.report.size()), timings)) << output;

        // One panel frame delivers the description to the recorder.
        PanelFrame();
        EXPECT_EQ(FPanel->FInfos, reference.infos);
        EXPECT_TRUE(FManager->GetMusicPlayer()->IsPlaying());
        // Each iteration makes a new manager, so each one is detached and terminated here;
        // TearDown handles only the last FManager.
        FManager->SetMusicController(nullptr);
        FManager->Terminate();
        FManager = nullptr;
    }
}

TEST_F(MusicManagerTest, UnknownAlgorithmComposesWithRandomAfterItsReport)
{
    MakeManager(2, L"5 6 7 8", false);
    std::string output;
    std::vector<Report> const reports = TestSupport::ParseReports(
        TestSupport::StderrOf([&] { output = OutputOf([&] { FManager->GenerateMusic(); }); }));
    // Algorithm 2 is not known: one "Error false" report, then the output of Random with the same
    // seed.
    EXPECT_EQ(Conditions(reports), std::vector<std::string>{"Error false"});
    EXPECT_EQ(output.rfind(ReferenceOf(0, L"5 6 7 8", false).report, 0), 0u);
}

TEST_F(MusicManagerTest, NoticesReachThePanelInOrderFromTheUpdateThread)
{
    MakeManager(0, L"1 2 3 4", true);
    OutputOf([&] { FManager->GenerateMusic(); });
    Steps(1);
    std::vector<std::string> const calls = PanelFrame();
    // The panel comes first in six calls. SetTimer starts with "-", so the reported time is below
    // zero at this point.
    ASSERT_EQ(calls.size(), 6u);
    // The permanent items first (in the queue's run order), then the notices
    // in the order they were posted.
    EXPECT_EQ(calls[0], "SetMusicInfos");
    EXPECT_EQ(calls[1].rfind("SetTimer -", 0), 0u) << calls[1];
    EXPECT_EQ(calls[2], "PauseMusic");
    EXPECT_EQ(calls[3].rfind("SetMusic ", 0), 0u);
    EXPECT_EQ(calls[4].rfind("SetTempo ", 0), 0u);
    EXPECT_EQ(calls[5], "PlayMusic");
    ASSERT_EQ(FPanel->FMusic.size(), 1u);
    // SetMusic carries the number of states in the snapshot the panel received.
    EXPECT_EQ(calls[3], "SetMusic " + std::to_string(FPanel->FMusic.front()->size()));
}

TEST_F(MusicManagerTest, NoticesReachThePanelInOrderFromTheRenderThread)
{
    MakeManager(0, L"1 2 3 4", true);
    std::thread render([this] {
        // Registered as the render thread, so notices are called on the panel at once instead of
        // being posted.
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        OutputOf([&] { FManager->GenerateMusic(); });
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Render);
    });
    render.join();
    // Told at once on the render thread; the rest at its next frame.
    ASSERT_EQ(FPanel->FCalls.size(), 3u);
    EXPECT_EQ(FPanel->FCalls[0].rfind("SetMusic ", 0), 0u);
    EXPECT_EQ(FPanel->FCalls[1].rfind("SetTempo ", 0), 0u);
    EXPECT_EQ(FPanel->FCalls[2], "PauseMusic");
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"SetMusicInfos", "PlayMusic"}));
}

TEST_F(MusicManagerTest, WithoutAPanelAPiecePlaysAndNothingIsPosted)
{
    MakeManager(1, L"9", false);
    OutputOf([&] { FManager->GenerateMusic(); });
    // With no panel, 200 steps are enough for the piano to receive notes, and nothing at all
    // reaches the recorder.
    Steps(200);
    EXPECT_NE(PianoFrame(), std::vector<std::string>{}); // no lead-in: notes at once
    EXPECT_EQ(FPanel->FCalls, std::vector<std::string>{});
}

TEST_F(MusicManagerTest, CommandTable)
{
    using namespace Music::MusicInputAction;
    MakeManager(0, L"3 3 3 3", true);
    OutputOf([&] { FManager->GenerateMusic(); });
    // Runs well into the piece and then flushes one frame, so each case below sees only the
    // notices of its own command.
    Steps(700);
    PanelFrame();
    // The description's permanent item runs before the frame's notices.
    std::vector<std::string> const newPiece = {"SetMusicInfos", "PauseMusic", "StopMusic", "PauseMusic",
                                               "SetMusic",      "SetTempo",   "PlayMusic"};
    struct Case
    {
        Type action;
        std::vector<std::string> notices; // SetTimer left out; SetMusic and SetTempo without their values
        bool playing;
    };
    // The cases run in sequence on one piece, so each depends on the ones before. PlayPause pauses
    // and then resumes, and SlowDown halves the speed twice (1 to 0.5 to 0.25). NormalSpeed goes
    // back to 1 and SpeedUp doubles it to 2.
    Case const cases[] = {
        {PlayPause, {"PauseMusic"}, false},
        {PlayPause, {"PlayMusic"}, true},
        {Stop, {"PauseMusic", "StopMusic"}, false},
        {PlayPause, {"PlayMusic"}, true}, // a stopped piece plays again from its start
        {Replay, {"PauseMusic", "StopMusic", "PlayMusic"}, true},
        {NewMusic, newPiece, true},
        {Back, {}, true},
        {SlowDown, {"SetSpeed 0.5"}, true},
        {SlowDown, {"SetSpeed 0.25"}, true},
        {NormalSpeed, {"SetSpeed 1"}, true},
        {SpeedUp, {"SetSpeed 2"}, true},
        {Minor, newPiece, true},
    };
    for (Case const& test : cases)
    {
        std::string const output = OutputOf([&] { Command(test.action); });
        std::vector<std::string> calls = WithoutTimer(PanelFrame());
        for (std::string& call : calls)
        {
            // Both prefixes are eight characters long, so "SetTempo 90" becomes "SetTempo".
            if (call.rfind("SetMusic ", 0) == 0 || call.rfind("SetTempo ", 0) == 0)
                call = call.substr(0, 8);
        }
        EXPECT_EQ(calls, test.notices) << test.action;
        EXPECT_EQ(FManager->GetMusicPlayer()->IsPlaying(), test.playing) << test.action;
        // Only NewMusic and Minor compose, so only they print "Created in".
        EXPECT_EQ(output.find("Created in ") != std::string::npos, test.action == NewMusic || test.action == Minor);
    }

    // Back is heard through the time it reports.
    Steps(900); // 3 s into the piece at speed 2
    PanelFrame();
    float const before = FPanel->FLastTimer;
    Command(Back);
    PanelFrame();
    // Back shows no notice of its own; its effect is a lower reported time than before.
    EXPECT_LT(FPanel->FLastTimer, before);

    // The count of commands is no command.
    std::vector<Report> const reports = TestSupport::ParseReports(TestSupport::StderrOf([&] { Command(Length); }));
    EXPECT_EQ(Conditions(reports), std::vector<std::string>{"Error false"});
    EXPECT_EQ(WithoutTimer(PanelFrame()), std::vector<std::string>{});
}

TEST_F(MusicManagerTest, CommandsWithoutManagerOrPlayerAreReportedAndSkipped)
{
    MakeManager(0, L"1", true);
    OutputOf([&] { FManager->GenerateMusic(); });
    // The three items are a NewMusic command built on a player, and a Stop with a null player and
    // a Stop with a null manager. The test expects four Fatal reports, in the order listed.
    std::vector<Report> reports = TestSupport::ParseReports(TestSupport::StderrOf([&] {
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicInputSyncronisationItem(FManager->GetMusicPlayer(),
                                                                                   Music::MusicInputAction::NewMusic));
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicInputSyncronisationItem(
            static_cast<Music::MusicPlayer*>(nullptr), Music::MusicInputAction::Stop));
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicInputSyncronisationItem(
            static_cast<Music::MusicManager*>(nullptr), Music::MusicInputAction::Stop));
        Steps(1);
    }));
    EXPECT_EQ(Conditions(reports),
              (std::vector<std::string>{"Fatal FMusicManager != nullptr", "Fatal FMusicManager != nullptr",
                                        "Fatal FMusicPlayer != nullptr", "Fatal FMusicPlayer != nullptr"}));
}

// The piano screen reads the terminal and binds the M key before its load
// step composes the first piece: keys and commands that come in between find
// a player without a piece. They do nothing and report nothing, and the first
// piece is still the one of the seed.
TEST_F(MusicManagerTest, KeysAndCommandsBeforeTheFirstPieceDoNothing)
{
    // No panel and no composition yet, which is the state before the piano screen's load step.
    MakeManager(0, L"4 5 6 7", false);
    std::string output;
    // Whether each key or command quit or left the player playing.
    std::vector<bool> effects;
    std::vector<Report> const reports = TestSupport::ParseReports(TestSupport::StderrOf([&] {
        output = OutputOf([&] {
            // Five keys give ten entries, a quit flag and a playing flag for each, and then one
            // playing flag for each command. All must be false.
            for (char const key : {'r', 'g', 'm', 'p', 's'})
            {
                effects.push_back(TerminalKey::Perform(TerminalKey::ActionOf(key), FManager.Get()));
                Steps(1);
                effects.push_back(FManager->GetMusicPlayer()->IsPlaying());
            }
            for (int action = 0; action < Music::MusicInputAction::Length; ++action)
            {
                Command(static_cast<Music::MusicInputAction::Type>(action));
                effects.push_back(FManager->GetMusicPlayer()->IsPlaying());
            }
        });
    }));
    EXPECT_EQ(Conditions(reports), std::vector<std::string>{});
    EXPECT_EQ(output, "");
    EXPECT_EQ(effects, std::vector<bool>(10 + Music::MusicInputAction::Length, false));
    // The speed commands leave the speed unchanged as well.
    EXPECT_EQ(FManager->GetMusicPlayer()->GetSpeed(), 1.0f);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{});

    // The load step: the panel, then the first piece.
    FManager->SetMusicController(FPanel.Get());
    FHasPanel = true;
    OutputOf([&] { FManager->GenerateMusic(); });
    PanelFrame();
    // The ignored keys did not use up the seed: the first piece is still the seed's.
    EXPECT_EQ(FPanel->FInfos, ReferenceOf(0, L"4 5 6 7", false).infos);
    EXPECT_TRUE(FManager->GetMusicPlayer()->IsPlaying());

    // From then on the keys act.
    EXPECT_FALSE(TerminalKey::Perform(TerminalKey::Stop, FManager.Get()));
    EXPECT_FALSE(FManager->GetMusicPlayer()->IsPlaying());
    EXPECT_FALSE(TerminalKey::Perform(TerminalKey::Replay, FManager.Get()));
    EXPECT_TRUE(FManager->GetMusicPlayer()->IsPlaying());
}

TEST_F(MusicManagerTest, TenSeeksBetweenTwoStepsMoveThePlayerOnceToTheLast)
{
    MakeManager(0, L"1 2 3 4", true);
    OutputOf([&] { FManager->GenerateMusic(); });
    // Paused, so the play clock does not move between the seeks and the step.
    Command(Music::MusicInputAction::PlayPause); // paused: the clock stands
    scopedptr<Music::MusicTimerSynchronisationItem> seek =
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicTimerSynchronisationItem(FManager->GetMusicPlayer()));
    // Ten times are set before one step. Only the last, 10 s, is applied, measured from the time
    // of the piece's first state.
    for (int second = 1; second <= 10; ++second)
        seek->SetTime(static_cast<float>(second));
    Steps(1);
    PanelFrame();
    // The expected time is the first state's time in the latest snapshot plus 10.
    float const first = FManager->GetMusicPlayer() != nullptr ? FPanel->FMusic.back()->front().time : 0.0f;
    EXPECT_EQ(FPanel->FLastTimer, first + 10.0f);
    // The seek item is released before TearDown ends the manager.
    seek = nullptr;
}

TEST_F(MusicManagerTest, PanelItemsComeAndGoWithThePanel)
{
    MakeManager(0, L"1", false);
    std::vector<Report> reports = TestSupport::ParseReports(TestSupport::StderrOf([&] {
        // Attaching the same panel twice gives three warnings: the controller is unchanged, and
        // both panel items already exist. Terminate adds one error for the description item.
        FManager->SetMusicController(FPanel.Get());
        FManager->SetMusicController(FPanel.Get());
        FManager->Terminate();
    }));
    EXPECT_EQ(Conditions(reports), (std::vector<std::string>{
                                       "Warning FMusicController.Get() != parMusicController",
                                       "Warning FTimerSynchroItem == nullptr",
                                       "Warning FMusicInfosSynchroItem == nullptr",
                                       "Error FMusicInfosSynchroItem == nullptr",
                                   }));
    // The destructor finds the description item and releases it.
    reports = TestSupport::ParseReports(TestSupport::StderrOf([&] { FManager = nullptr; }));
    EXPECT_EQ(Conditions(reports), std::vector<std::string>{"Error FMusicInfosSynchroItem == nullptr"});
}

TEST_F(MusicManagerTest, MKeySendsMinorOnPressOnly)
{
    MakeManager(0, L"7 7 7 7", true);
    OutputOf([&] { FManager->GenerateMusic(); });
    // 77 is the key code the manager binds for M.
    EXPECT_TRUE(InputManager::GetInstance()->HasKeyBinding(77));
    PanelFrame();
    std::string output;
    std::thread render([&] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        // Actions 1, 2 and 0 are press, repeat and release; only the press posts Minor.
        InputManager::GetInstance()->OnKeyEvent(77, 1);
        InputManager::GetInstance()->OnKeyEvent(77, 2); // repeat
        InputManager::GetInstance()->OnKeyEvent(77, 0); // release
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Render);
    });
    render.join();
    // Minor runs on the update step, so its output is captured around Steps(1).
    output = OutputOf([&] { Steps(1); });
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n') > 2, true);
    // When the first and last "Created in" are found at the same place, exactly one composition
    // ran.
    EXPECT_EQ(output.find("Created in "), output.rfind("Created in ")); // one command
    EXPECT_NE(output.find("Created in "), std::string::npos);
    FManager->SetMusicController(nullptr);
    FManager->Terminate();
    // Terminate takes the M binding away.
    EXPECT_FALSE(InputManager::GetInstance()->HasKeyBinding(77));
    FManager = nullptr;
}
} // namespace
