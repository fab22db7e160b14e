// The piano as heard: OpenAL Soft's wave backend writes the real mix to a
// file while the test plays, in real time, a note, its release, and a note
// under the pedal, or the loudest key at full volume; the recording is then
// checked for pitch, loudness and headroom.
#include "ClavinaFixture.h"
#include "WaveRecording.h"

#include <gtest/gtest.h>

#include "app/Sources/Audio/AudioHelper.h"
#include "app/Sources/Music/MusicHelper.h"
#include "utility/Sources/NewOverload.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <unistd.h> // for getpid

using namespace Global;
using AudioTest::ClavinaTest;
using Clock = std::chrono::steady_clock;
using namespace WaveRecording;

namespace
{

class WaveCaptureTest : public ClavinaTest
{
protected:
    void SetUp() override
    {
        // Read by OpenAL Soft when the first device opens.
        FFolder = std::filesystem::temp_directory_path() / ("clavina_wave_" + std::to_string(getpid()));
        FRecording = RecordMixIn(FFolder);
        ClavinaTest::SetUp();
        MakeClavina();
        FStart = Clock::now();
    }
    void TearDown() override
    {
        ClavinaTest::TearDown();
        std::filesystem::remove_all(FFolder);
    }

    // Seconds since the device started recording (to within a mixing period).
    double Now() const { return std::chrono::duration<double>(Clock::now() - FStart).count(); }

    // Runs the fade tick as the update loop does, one step per 10 ms, for
    // parSeconds of real time.
    void RunSteps(double parSeconds)
    {
        StepInRealTime(parSeconds, [this] { FClavina->Update(); });
    }

    // Ends the recording and reads it; the device is opened again for the
    // fixture's tear-down (a new, empty recording).
    Recording StopAndRead()
    {
        FClavina->CleanUp();
        FClavina = nullptr;
        FOpenal->Stop(); // closes the recording
        Recording recording = ReadWave(FRecording);
        FOpenal->Init();
        EXPECT_TRUE(recording.hasFormat);
        EXPECT_EQ(recording.bitsPerSample, 16u);
        return recording;
    }

    std::filesystem::path FFolder;
    std::filesystem::path FRecording;
    Clock::time_point FStart;
};

// The key whose sample peaks highest, and that peak in [0, 1].
std::pair<uint8_t, double> LoudestSample()
{
    std::pair<uint8_t, double> loudest{0, 0.};
    for (unsigned key = 0; key < 88; ++key)
    {
        AudioHelper::WavDatas datas{};
        std::string const path =
            std::string(CLAVINA_SOURCE_DIR) + "/resources/Assets/Sounds/" + Music::NoteIdToString(key) + ".wav";
        if (AudioHelper::LoadWAVFile(path, datas) != 0 || datas.BitsPerSample != 16)
        {
            ADD_FAILURE() << "cannot read " << path;
            continue;
        }
        for (uint32_t at = 0; at + 1 < datas.SubChunk2Size; at += 2)
        {
            double const value = std::abs(int16_t(datas.Data[at] | datas.Data[at + 1] << 8) / 32768.);
            if (value > loudest.second)
                loudest = {static_cast<uint8_t>(key), value};
        }
        TrackedDeleteArray(datas.Data);
    }
    return loudest;
}

TEST_F(WaveCaptureTest, PlayedReleasedAndSustainedNotesSoundAsTheyShould)
{
    // A4 (440 Hz) held half a second, then released.
    RunSteps(0.2);
    double a4On = Now();
    FClavina->PlayNote(48, 1.f, Music::NoteLabel::Melody);
    RunSteps(0.5);
    double a4Off = Now();
    FClavina->StopNote(48);
    RunSteps(1.6);

    // A5 (880 Hz) released at once under the pedal, which is lifted a second later.
    FClavina->SetSustain(true);
    double a5On = Now();
    FClavina->PlayNote(60, 1.f, Music::NoteLabel::Melody);
    RunSteps(0.1);
    FClavina->StopNote(60);
    RunSteps(1.0);
    double pedalUp = Now();
    FClavina->SetSustain(false);
    RunSteps(1.6);
    double end = Now();

    FClavina->CleanUp();
    FClavina = nullptr;
    FOpenal->Stop(); // closes the recording
    std::vector<double> const mix = ReadRecording(FRecording);
    FOpenal->Init(); // for the fixture's tear-down (a new, empty recording)
    ASSERT_GT(mix.size(), size_t((end - 0.3) * Rate)) << "recording too short";

    // The device records from its opening, before the samples were loaded:
    // line the clock up on the first note's onset.
    size_t onset = 0;
    while (onset < mix.size() && std::abs(mix[onset]) < 1e-3)
        ++onset;
    ASSERT_LT(onset, mix.size()) << "nothing was heard";
    double const shift = onset / Rate - a4On;
    for (double* time : {&a4On, &a4Off, &a5On, &pedalUp, &end})
        *time += shift;

    // Silence before the first note; then A4 at its pitch.
    double const a4Level = Rms(mix, a4On + 0.1, a4Off - 0.05);
    EXPECT_LT(Decibels(Rms(mix, 0.02, a4On - 0.05), a4Level), -50.);
    EXPECT_GT(a4Level, 0.005);
    double const a4 = PeakNear(mix, a4On + 0.1, a4Off - 0.05, 440.);
    EXPECT_LT(std::abs(1200. * std::log2(a4 / 440.)), 5.) << a4 << " Hz";

    // Released: down by a pass's 3.5 dB every 66.7 ms (about 16 dB by 0.3 s;
    // the sample alone decays by a few dB), gone after 18 passes.
    double const atRelease = Rms(mix, a4Off - 0.05, a4Off);
    double const after300ms = Decibels(Rms(mix, a4Off + 0.3, a4Off + 0.35), atRelease);
    EXPECT_LT(after300ms, -8.);
    EXPECT_GT(after300ms, -35.);
    EXPECT_LT(Decibels(Rms(mix, a4Off + 1.4, a5On - 0.05), a4Level), -50.);

    // Under the pedal A5 rings on for the whole second at the sample's own
    // decay (a fade would have taken it 50 dB down by then)...
    double const a5Level = Rms(mix, a5On + 0.05, a5On + 0.1);
    double const a5 = PeakNear(mix, a5On + 0.1, a5On + 0.5, 880.);
    EXPECT_LT(std::abs(1200. * std::log2(a5 / 880.)), 5.) << a5 << " Hz";
    EXPECT_GT(Decibels(Rms(mix, pedalUp - 0.1, pedalUp - 0.05), a5Level), -30.);
    // ...and dies away once the pedal is lifted.
    EXPECT_LT(Decibels(Rms(mix, pedalUp + 1.4, end - 0.05), a5Level), -50.);
}

TEST_F(WaveCaptureTest, TheLoudestKeyAtFullVolumeIsLoudAndLeavesRoomForChords)
{
    auto const [key, samplePeak] = LoudestSample();
    ASSERT_GT(samplePeak, 0.5) << "no loud sample";
    RunSteps(0.1);
    FClavina->PlayNote(key, 1.f, Music::NoteLabel::Melody);
    RunSteps(0.6);
    Recording const recording = StopAndRead();

    // The listener makes up for its distance from the sources: the note is
    // heard within a few dB of its sample's own peak (a fifth of it, 14 dB
    // down, if it did not). It stays 3 dB below full scale, so that the
    // chords of a piece do not clip.
    double const peak = Decibels(recording.peak, 1.);
    EXPECT_GT(peak, Decibels(samplePeak, 1.) - 6.) << "key " << int(key);
    EXPECT_LT(peak, -3.) << "key " << int(key);
}
} // namespace
