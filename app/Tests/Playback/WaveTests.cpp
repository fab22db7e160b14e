// The player as heard: OpenAL Soft's wave backend records the real mix while
// the update loop steps a short piece in real time, at speed 1 and at speed 2.
// The onsets found in the recording must follow the piece's times divided by
// the speed, and after a stop the mix must fall silent within the release.
#include "PlaybackFixture.h"

#include "app/Tests/Audio/WaveRecording.h"

#include <cmath>
#include <filesystem>

#include <unistd.h> // for getpid

using namespace Global;
using namespace WaveRecording;

namespace
{
// Times in seconds where the level leaps: a millisecond whose level is four
// times the loudest of the 5 to 15 milliseconds before it.
std::vector<double> Onsets(std::vector<double> const& parSignal)
{
    std::vector<double> levels;
    for (size_t ms = 0; (ms + 1) * 44 <= parSignal.size(); ++ms)
        levels.push_back(Rms(parSignal, ms / 1000., (ms + 1) / 1000.));
    std::vector<double> onsets;
    for (size_t ms = 15; ms < levels.size(); ++ms)
    {
        double before = 0.;
        for (size_t back = ms - 15; back < ms - 5; ++back)
            before = std::max(before, levels[back]);
        if (levels[ms] > 0.003 && levels[ms] > 4. * before && (onsets.empty() || ms / 1000. - onsets.back() > 0.15))
            onsets.push_back(ms / 1000.);
    }
    return onsets;
}

class PlayerWaveTest : public PlaybackTest::PlaybackTest
{
protected:
    void SetUp() override
    {
        // Read by OpenAL Soft when the device opens; short periods so that a
        // source starts within about a millisecond of its play call.
        FFolder = std::filesystem::temp_directory_path() / ("clavina_player_wave_" + std::to_string(getpid()));
        FRecording = RecordMixIn(FFolder, "period_size=64\nperiods=2\n");
        PlaybackTest::SetUp();
    }
    void TearDown() override
    {
        PlaybackTest::TearDown();
        std::filesystem::remove_all(FFolder);
    }

    // Steps the update loop every 10 ms of real time for parSeconds.
    void RunSteps(double parSeconds)
    {
        StepInRealTime(parSeconds, [this] { FUpdater->Update(); });
    }

    std::filesystem::path FFolder;
    std::filesystem::path FRecording;
};

// Seconds between a heard onset and its time in the piece. The update steps
// and OpenAL's mixer both keep wall-clock time, which the sanitizers slow.
#ifdef CLAVINA_SANITIZED
constexpr double kOnsetTolerance = 0.030;
#else
constexpr double kOnsetTolerance = 0.010;
#endif

TEST_F(PlayerWaveTest, OnsetsFollowThePieceDividedByTheSpeedAndAStopFallsSilent)
{
    // Short notes at 0, 1, 2 and 3.5 s, then a long one at 5 s that the stop cuts.
    std::vector<float> const times = {0.0f, 1.0f, 2.0f, 3.5f, 5.0f};
    ::PlaybackTest::FixtureSection section{60, 4, 3, {}};
    for (size_t i = 0; i < times.size(); ++i)
        section.notes.push_back({times[i], i + 1 < times.size() ? 0.1f : 4.0f, {static_cast<signed char>(2 * i)}});
    MakePlayer({section}, false);

    RunSteps(0.3);
    for (float const speed : {1.0f, 2.0f})
    {
        FPlayer->SetSpeed(speed);
        FPlayer->StartMusic();
        RunSteps(5.4 / speed);
        FPlayer->StopMusic(false);
        RunSteps(1.7);
    }

    FStepper = nullptr;
    FPlayer = nullptr;
    FPiano->CleanUp();
    FPiano = nullptr;
    FOpenal->Stop(); // closes the recording
    // 16-bit PCM, as configured in SetUp.
    std::vector<double> const mix = ReadWave(FRecording).mono;
    FOpenal->Init(); // for the fixture's tear-down (a new, empty recording)

    double const floor = Rms(mix, 0.05, 0.25);
    EXPECT_LT(floor, 1e-4);
    std::vector<double> const onsets = Onsets(mix);
    ASSERT_EQ(onsets.size(), 2 * times.size()) << "onsets found: " << onsets.size();
    for (int run = 0; run < 2; ++run)
    {
        double const speed = run == 0 ? 1. : 2.;
        double const first = onsets[run * times.size()];
        for (size_t i = 1; i < times.size(); ++i)
        {
            double const heard = onsets[run * times.size() + i] - first;
            EXPECT_NEAR(heard, times[i] / speed, kOnsetTolerance) << "speed " << speed << ", note " << i;
        }
        // The long note, cut 0.4 s after its onset (0.2 s at speed 2), is
        // gone once the release fade has run its 18 passes of 66.7 ms: the
        // mix is back to the output's dither, as before the first note.
        double const last = onsets[run * times.size() + times.size() - 1];
        double const stop = last + 0.4 / speed;
        double const level = Rms(mix, last + 0.05, stop - 0.05);
        EXPECT_GT(level, 0.001);
        EXPECT_LT(Decibels(Rms(mix, stop + 1.35, stop + 1.6), level), -40.) << "speed " << speed;
        EXPECT_LT(Rms(mix, stop + 1.35, stop + 1.6), 1.5 * floor) << "speed " << speed;
    }
}
} // namespace
