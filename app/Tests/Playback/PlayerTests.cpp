// The music player stepped by hand on a real update loop: the lead-in, due
// states and ended notes to the step, the pedal, Back and SetTime, the speed,
// the natural end, and what the music panel is told.
#include "PlaybackFixture.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

using namespace Global;
using PlaybackTest::FixtureNote;
using PlaybackTest::FixtureSection;
using TestSupport::Report;

namespace
{
class MusicPlayerTest : public PlaybackTest::PlaybackTest
{
protected:
    std::string Play(unsigned parStateIndex, unsigned parNote = 0) const
    {
        return "play " + std::to_string(States().at(parStateIndex).notes.at(parNote).key) + " 1 1";
    }
    std::string Stop(unsigned parStateIndex, unsigned parNote = 0) const
    {
        return "stop " + std::to_string(States().at(parStateIndex).notes.at(parNote).key);
    }

    // The sources of the piano that are playing.
    static int PlayingSources()
    {
        int playing = 0;
        for (ALuint source = 1; source < 1000; ++source)
        {
            if (!alIsSource(source))
                continue;
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            playing += state == AL_PLAYING ? 1 : 0;
        }
        return playing;
    }
};

// One note a beat, 60 beats a minute: a state every second from 0 to 7.
std::vector<FixtureSection> EightSeconds(float parDuration = 0.5f)
{
    FixtureSection section{60, 4, 2, {}};
    for (int beat = 0; beat < 8; ++beat)
        section.notes.push_back({float(beat), parDuration, {static_cast<signed char>(beat % 7)}});
    return {section};
}

TEST_F(MusicPlayerTest, LeadInEndsOnThe601stStepAtSixBeatsAndSixtyBpm)
{
    MakePlayer(EightSeconds(), true);
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"PauseMusic", "SetMusic 8", "SetTempo 60"}));
    FPlayer->StartMusic();
    Steps(1);
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"SetTimer -5.99", "PlayMusic"}));

    Steps(599);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{});
    EXPECT_EQ(FPanel->FLastTimer, 0.0f);
    Steps(1);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{Play(0)});
}

TEST_F(MusicPlayerTest, StatesDueInOneStepPlayInOrderWithTheirPedalBeforeTheirNotes)
{
    // 2 and 4 ms: both due at the first step of 10 ms.
    FixtureSection section{60, 4, 1, {}};
    section.notes.push_back({0.002f, 1.0f, {0}, 1});
    section.notes.push_back({0.004f, 1.0f, {2}, 2});
    section.notes.push_back({0.006f, 1.0f, {4}, 3});
    MakePlayer({section}, false);
    FPlayer->StartMusic();
    Steps(1);
    EXPECT_EQ(PianoFrame(),
              (std::vector<std::string>{"sustain 1", Play(0), "sustain 0", Play(1), "sustain 1", Play(2)}));
}

TEST_F(MusicPlayerTest, NoteEndingNowStopsAndStateStartingNowWaits)
{
    // At 1.5625 the clock gains 1/64 s a step: every now is exact.
    FixtureSection section{60, 4, 1, {}};
    section.notes.push_back({0.0f, 0.25f, {0}});
    section.notes.push_back({0.265625f, 1.0f, {2}});
    MakePlayer({section}, false);
    FPlayer->SetSpeed(1.5625f);
    FPlayer->StartMusic();
    Steps(1); // now 1/64: the first note ends at 17/64
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{Play(0)});
    Steps(15);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{});
    Steps(1); // now 17/64: the note ends, the state of that time waits
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{Stop(0)});
    Steps(1);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{Play(1)});
}

TEST_F(MusicPlayerTest, KeyStruckAgainKeepsOneEntryWithTheLaterEnd)
{
    FixtureSection section{60, 4, 1, {}};
    section.notes.push_back({0.0f, 1.0f, {0}});
    section.notes.push_back({0.5f, 1.0f, {0}});
    section.notes.push_back({3.0f, 1.0f, {2}});
    MakePlayer({section}, false);
    FPlayer->StartMusic();
    Steps(120); // second strike at 0.51 s, ending at 1.51 s
    EXPECT_EQ(PianoFrame(), (std::vector<std::string>{Play(0), Play(1)}));
    Steps(31);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{Stop(1)});
}

// Two sections: 60 bpm in 4 (8 s), then 120 bpm in 3 (measures of 1.5 s).
std::vector<FixtureSection> TwoSections()
{
    FixtureSection first{60, 4, 2, {}};
    for (int beat = 0; beat < 8; ++beat)
        first.notes.push_back({float(beat), 0.5f, {0}});
    FixtureSection second{120, 3, 4, {}};
    for (int beat = 0; beat < 12; ++beat)
        second.notes.push_back({float(beat), 0.5f, {static_cast<signed char>(beat % 7)}});
    return {first, second};
}

TEST_F(MusicPlayerTest, BackGoesToTheCurrentOrThePreviousMeasure)
{
    struct Case
    {
        float position;
        float target;
    };
    Case const cases[] = {
        {8.0f + 3.75f, 11.0f}, // 2.5 measures into the second section: two measures after its start
        {8.0f + 3.6f, 9.5f},   // 2.4 measures in: one measure after its start
        {8.5f, 6.5f},          // first half of its first measure: one of its measures earlier
        {8.0f + 1.0f, 8.0f},   // two thirds of its first measure: its start
        {1.0f, 0.0f},          // first half of the piece's first measure: time 0
        {6.0f, 4.0f},          // half of the first section's second measure: its start
        {5.0f, 0.0f},          // a quarter into that measure: the measure before
        {13.6f, 12.5f},        // past the last state (index at the end): its measure
    };
    MakePlayer(TwoSections(), true);
    FPlayer->StartMusic();
    for (Case const& test : cases)
    {
        FPlayer->SetTime(static_cast<unsigned>(test.position * 1000000.0f));
        FPlayer->Back();
        PanelFrame();
        EXPECT_EQ(FPanel->FLastTimer, test.target) << test.position;

        // The state that starts at the target plays at the next step.
        AudioTest::PanelCalls().clear();
        Steps(1);
        std::vector<std::string> const calls = PianoFrame();
        auto const at = std::find_if(States().begin(), States().end(),
                                     [&](Music::PlayerState const& parState) { return parState.time == test.target; });
        if (at != States().end())
        {
            EXPECT_EQ(calls, std::vector<std::string>{Play(unsigned(at - States().begin()))}) << test.position;
        }
        else
        {
            EXPECT_EQ(calls, std::vector<std::string>{}) << test.position;
        }
    }
}

TEST_F(MusicPlayerTest, BackDuringTheLeadInDoesNothing)
{
    MakePlayer(TwoSections(), true);
    FPlayer->StartMusic();
    Steps(100); // now -5
    PanelFrame();
    std::vector<Report> const reports = TestSupport::ParseReports(TestSupport::StderrOf([&] { FPlayer->Back(); }));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(PanelFrame(), std::vector<std::string>{});
    Steps(1);
    EXPECT_EQ(PanelFrame(), std::vector<std::string>{"SetTimer -4.99"});
}

TEST_F(MusicPlayerTest, SetTimeSoundsTheLastStateAtOrBeforeTheNewPosition)
{
    struct Case
    {
        float position; // seconds from the first state
        int played;     // state played at the next step, -1 for none
    };
    Case const cases[] = {
        {0.0f, 0},  // at the first state
        {3.0f, 3},  // exactly at a state
        {3.5f, 3},  // between two states: the earlier one
        {6.5f, 6},  // between the last two
        {7.0f, -1}, // at the last state: every state is behind, the piece ends
    };
    MakePlayer(EightSeconds(0.1f), false);
    FPlayer->StartMusic();
    for (Case const& test : cases)
    {
        FPlayer->SetTime(static_cast<unsigned>(test.position * 1000000.0f));
        Steps(1);
        std::vector<std::string> const calls = PianoFrame();
        if (test.played >= 0)
        {
            EXPECT_EQ(calls, std::vector<std::string>{Play(unsigned(test.played))}) << test.position;
        }
        else
        {
            EXPECT_EQ(calls, std::vector<std::string>{"sustain 1"}) << test.position;
            EXPECT_FALSE(FPlayer->IsPlaying());
        }
        Steps(20); // let the note end
        PianoFrame();
    }
}

TEST_F(MusicPlayerTest, SeekPastTheEndWhilePlayingEndsThePieceAtTheNextStep)
{
    MakePlayer(EightSeconds(0.1f), true);
    FPlayer->StartMusic();
    PanelFrame();
    FPlayer->SetTime(9000000);
    Steps(1);
    EXPECT_FALSE(FPlayer->IsPlaying());
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"SetTimer 9.01", "PauseMusic", "StopMusic"}));
}

TEST_F(MusicPlayerTest, SeekingBackDuringAChordFreesEverySourceAndUnlightsEveryKey)
{
    FixtureSection section{60, 4, 4, {}};
    section.notes.push_back({0.0f, 0.1f, {0}});
    section.notes.push_back({12.0f, 4.0f, {0, 2, 4, 7, 9, 11}});
    MakePlayer({section}, false);
    FPlayer->StartMusic();
    Steps(1210);
    PianoFrame();
    EXPECT_EQ(PlayingSources(), 6);

    FPlayer->SetTime(2010000); // ten seconds back
    std::vector<std::string> stops;
    for (unsigned note = 0; note < 6; ++note)
        stops.push_back(Stop(1, note));
    std::sort(stops.begin(), stops.end());
    std::vector<std::string> calls = PianoFrame();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, stops);
    // The state at or before 2.01 s sounds again; then nothing is due until
    // 12 s while the release fade runs.
    Steps(150);
    EXPECT_EQ(PianoFrame(), (std::vector<std::string>{Play(0), Stop(0)}));
    EXPECT_EQ(PlayingSources(), 0);
}

TEST_F(MusicPlayerTest, NaturalEndStopsWithThePedalDownAndTellsThePanel)
{
    FixtureSection section{60, 4, 1, {}};
    section.notes.push_back({0.0f, 0.05f, {0}, 1});
    MakePlayer({section}, true);
    FPlayer->StartMusic();
    Steps(601);
    EXPECT_EQ(PianoFrame(), (std::vector<std::string>{"sustain 1", Play(0)}));
    // The note ends about 0.05 s later (to the float rounding of now), and
    // the piece in the same step.
    int steps = 0;
    while (FPlayer->IsPlaying() && steps < 20)
    {
        AudioTest::PanelCalls().clear();
        FPanel->FCalls.clear();
        Steps(1);
        ++steps;
        RenderPass();
        if (FPlayer->IsPlaying())
        {
            EXPECT_EQ(AudioTest::PanelCalls(), std::vector<std::string>{});
        }
    }
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 6);
    EXPECT_EQ(AudioTest::PanelCalls(), std::vector<std::string>{Stop(0)});
    ASSERT_EQ(FPanel->FCalls.size(), 3u);
    EXPECT_EQ(FPanel->FCalls[1], "PauseMusic");
    EXPECT_EQ(FPanel->FCalls[2], "StopMusic");

    // Stopped: the clock stands at the start and nothing plays.
    Steps(700);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{});
    // A later stop releases the pedal.
    FPlayer->StopMusic(false);
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{"sustain 0"});
}

TEST_F(MusicPlayerTest, EmptyPieceStopsAtItsFirstStep)
{
    MakePlayer({FixtureSection{60, 4, 1, {}}}, false);
    FPlayer->StartMusic();
    Steps(1);
    EXPECT_FALSE(FPlayer->IsPlaying());
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{"sustain 1"});
}

TEST_F(MusicPlayerTest, FourteenHalvingsStallTheClockWhileThePlayerStillPlays)
{
    MakePlayer(EightSeconds(), true);
    FPlayer->StartMusic();
    for (int halving = 0; halving < 14; ++halving)
        FPlayer->SetSpeed(FPlayer->GetSpeed() / 2.0f);
    EXPECT_EQ(FPlayer->GetSpeed(), std::ldexp(1.0f, -14));
    PanelFrame();
    Steps(1000);
    EXPECT_TRUE(FPlayer->IsPlaying());
    EXPECT_EQ(PanelFrame(), std::vector<std::string>{"SetTimer -6"});
    // Thirteen halvings: a step of 1 microsecond.
    FPlayer->SetSpeed(FPlayer->GetSpeed() * 2.0f);
    Steps(1000);
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"SetTimer -5.999", "SetSpeed 0.00012207"}));
}

TEST_F(MusicPlayerTest, SpeedIsBoundedSoThatEveryClockStepFits)
{
    MakePlayer(EightSeconds(), false);
    FPlayer->StartMusic();
    struct Case
    {
        float speed;
        float kept;
        bool reported;
    };
    Case const cases[] = {
        {2.0f, 2.0f, false},
        {Music::MusicPlayer::MaxSpeed, Music::MusicPlayer::MaxSpeed, false},
        {1e30f, Music::MusicPlayer::MaxSpeed, true},
        {INFINITY, Music::MusicPlayer::MaxSpeed, true},
        {-1.0f, 0.0f, true},
        {NAN, 0.0f, true}, // not a number: the speed stays
    };
    for (Case const& test : cases)
    {
        std::vector<Report> const reports =
            TestSupport::ParseReports(TestSupport::StderrOf([&] { FPlayer->SetSpeed(test.speed); }));
        EXPECT_EQ(FPlayer->GetSpeed(), test.kept) << test.speed;
        EXPECT_EQ(reports.size(), test.reported ? 1u : 0u) << test.speed;
        if (test.reported && !reports.empty())
        {
            EXPECT_EQ(reports.front().condition, "parSpeed >= 0.0f && parSpeed <= MaxSpeed");
        }
    }
    // The largest step still moves the clock forward (no wrap to a small value).
    FPlayer->SetSpeed(Music::MusicPlayer::MaxSpeed);
    Steps(1);
    EXPECT_EQ(PianoFrame().size(), 8u); // every state is due at once
}

TEST(SecondsToMicroseconds, BoundsEveryValueToTheClock)
{
    EXPECT_EQ(Music::ToMicroseconds(0.61), 0u);
    EXPECT_EQ(Music::ToMicroseconds(10000.9), 10000u);
    EXPECT_EQ(Music::ToMicroseconds(-3.0), 0u);
    EXPECT_EQ(Music::ToMicroseconds(NAN), 0u);
    EXPECT_EQ(Music::ToMicroseconds(4294967295.0), 4294967295u);
    EXPECT_EQ(Music::ToMicroseconds(1e20), 4294967295u);
    EXPECT_EQ(Music::ToMicroseconds(INFINITY), 4294967295u);
}

TEST_F(MusicPlayerTest, PauseAndContinueHoldTheClockAndTheSoundingNotes)
{
    MakePlayer(EightSeconds(2.0f), true);
    FPlayer->StartMusic();
    Steps(700); // now 1: the first note sounds until 2.01
    PanelFrame();
    FPlayer->PauseMusic();
    EXPECT_FALSE(FPlayer->IsPlaying());
    Steps(500);
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"SetTimer 1", "PauseMusic"}));
    EXPECT_EQ(PianoFrame(), std::vector<std::string>{});
    FPlayer->ContinueMusic();
    Steps(1);
    EXPECT_EQ(PanelFrame(), (std::vector<std::string>{"SetTimer 1.01", "PlayMusic"}));
}

TEST_F(MusicPlayerTest, PanelAndItsTimerItemComeAndGoTogether)
{
    MakePlayer(EightSeconds(), false);
    std::vector<Report> reports = TestSupport::ParseReports(TestSupport::StderrOf([&] {
        FPlayer->SetMusicController(FPanel.Get());
        FPlayer->SetMusicController(FPanel.Get());
        FPlayer->SetMusicController(nullptr);
        FPlayer->SetMusicController(nullptr);
    }));
    std::vector<std::string> conditions;
    for (Report const& report : reports)
        conditions.push_back(report.level + " " + report.condition);
    EXPECT_EQ(conditions, (std::vector<std::string>{
                              "Warning FMusicController.Get() != parMusicController",
                              "Warning FTimerSynchroItem == nullptr",
                              "Warning FMusicController.Get() != parMusicController",
                              "Warning FTimerSynchroItem != nullptr",
                          }));
    Steps(1);
    EXPECT_EQ(PanelFrame(), std::vector<std::string>{});
}

TEST_F(MusicPlayerTest, InitOnTheRenderThreadTellsThePanelDirectly)
{
    MakePlayer(EightSeconds(), true);
    PanelFrame();
    FPanel->FCalls.clear();
    std::thread render([this] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        FPlayer->Init(&FGenerator);
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Render);
    });
    render.join();
    EXPECT_EQ(FPanel->FCalls, (std::vector<std::string>{"SetMusic 8", "SetTempo 60", "PauseMusic"}));
}

TEST_F(MusicPlayerTest, TransportFromAnotherThreadIsReportedAndCarriedOut)
{
    MakePlayer(EightSeconds(), false);
    std::string errors;
    std::thread other([&] { errors = TestSupport::StderrOf([&] { FPlayer->ContinueMusic(); }); });
    other.join();
    std::vector<Report> const reports = TestSupport::ParseReports(errors);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().level, "Error");
    EXPECT_EQ(reports.front().condition, "ThreadManager::GetInstance()->IsThread(ThreadType::Update)");
    EXPECT_TRUE(FPlayer->IsPlaying());
}
} // namespace
