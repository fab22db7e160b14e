// Mouse play heard: the keyboard view with the real piano on OpenAL Soft's
// wave backend, which records the mix while the test presses, drags,
// releases and drags off the keyboard in real time. The recording is then
// checked for each key's pitch and level and for the notes dying away once
// let go.
#include "PanelFixture.h"

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Audio/OpenalManager.h"
#include "app/Sources/Music/MusicHelper.h"
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"
#include "app/Tests/Audio/WaveRecording.h"
#include "graphics/Sources/AUpdater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include <unistd.h> // for getpid

using namespace Global;
using namespace WaveRecording;
using Clock = std::chrono::steady_clock;

namespace
{
class TestUpdater : public AUpdater
{
protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

class MouseSoundTest : public PianoScreenTest::PanelTest
{
protected:
    // The mix is recorded as it plays.
    bool RunsInRealTime() const override { return true; }

    void SetUp() override
    {
        PanelTest::SetUp();
        FFolder = std::filesystem::temp_directory_path() / ("clavina_mouse_" + std::to_string(getpid()));
        FRecording = RecordMixIn(FFolder);
        FOpenal = TRACKED_NEW OpenalManager();
        FOpenal->Init();
        FUpdater = TRACKED_NEW TestUpdater();
        FClavina = TRACKED_NEW Clavina(FUpdater.Get());
        FClavina->Init("Assets/Sounds");

        UI::UIFrameProperties frame;
        frame.FAbsolutePosition = float2(300.f, 600.f);
        frame.FAbsoluteSize = float2(1900.f, 160.f);
        FPiano = TRACKED_NEW UI::UIPianoComponent(FUIManager.Get(), frame);
        FUIManager->AddComponent(UILayer::Content, FPiano.Get());
        ASSERT_TRUE(Until([&] { return FPiano->HasStopped(); },
                          [&] {
                              FUIManager->UpdateControllers();
                              DrawFrame();
                          }));
        FUIManager->UpdateControllers();
        DrawFrame();
        FPiano->SetClavina(FClavina.Get());
        FStart = Clock::now();
    }

    void TearDown() override
    {
        FPiano = nullptr;
        if (FClavina != nullptr)
            FClavina->CleanUp();
        FClavina = nullptr;
        FUpdater = nullptr;
        if (FOpenal != nullptr)
            FOpenal->Stop();
        FOpenal = nullptr;
        std::filesystem::remove_all(FFolder);
        PanelTest::TearDown();
    }

    double Now() const { return std::chrono::duration<double>(Clock::now() - FStart).count(); }

    // The piano's fade tick, one step per 10 ms, for parSeconds of real time.
    void RunSteps(double parSeconds)
    {
        StepInRealTime(parSeconds, [this] { FClavina->Update(); });
    }

    // The centre of a key in UI units, and a point off the keyboard.
    static float2 KeyAt(uint8_t parKey)
    {
        float const white = float(Music::GetPosInWhiteKey(parKey));
        float const w = 1900.f / 52.f;
        if (Music::IsBlackKey(parKey))
            return float2(300.f + (white + 1.f) * w, 650.f);
        return float2(300.f + (white + 0.5f) * w, 740.f);
    }

    // An input event, then the update step that carries its note to the piano.
    double Mouse(std::function<void(InputManager&)> const& parEvent)
    {
        parEvent(*InputManager::GetInstance());
        RunUpdatePass();
        return Now();
    }

    std::filesystem::path FFolder;
    std::filesystem::path FRecording;
    scopedptr<OpenalManager> FOpenal;
    scopedptr<TestUpdater> FUpdater;
    scopedptr<Clavina> FClavina;
    scopedptr<UI::UIPianoComponent> FPiano;
    Clock::time_point FStart;
};

double Cents(double parFrequency, double parExpected)
{
    return std::abs(1200. * std::log2(parFrequency / parExpected));
}

TEST_F(MouseSoundTest, PressDragReleaseAndDragOffSoundAsPlayed)
{
    float2 const off(300.f, 400.f);
    RunSteps(0.2);
    double press = Mouse([](InputManager& parInput) { parInput.MouseButtonEvent(KeyAt(48), 0, 1); }); // A4
    RunSteps(0.5);
    double drag = Mouse([](InputManager& parInput) { parInput.CursorMoveEvent(KeyAt(48), KeyAt(60)); }); // A5
    RunSteps(0.5);
    double release = Mouse([](InputManager& parInput) { parInput.MouseButtonEvent(KeyAt(70), 0, 0); });
    RunSteps(1.5);
    double press2 = Mouse([](InputManager& parInput) { parInput.MouseButtonEvent(KeyAt(51), 0, 1); }); // C5
    RunSteps(0.5);
    double leave = Mouse([&](InputManager& parInput) { parInput.CursorMoveEvent(KeyAt(51), off); });
    RunSteps(1.5);
    double end = Now();

    FPiano->SetClavina(nullptr);
    FClavina->CleanUp();
    FClavina = nullptr;
    FOpenal->Stop(); // closes the recording
    std::vector<double> const mix = ReadRecording(FRecording);
    FOpenal = nullptr;
    ASSERT_GT(mix.size(), size_t((end - 0.3) * Rate)) << "recording too short";

    // Line the clock up on the first note's onset.
    size_t onset = 0;
    while (onset < mix.size() && std::abs(mix[onset]) < 1e-3)
        ++onset;
    ASSERT_LT(onset, mix.size()) << "nothing was heard";
    double const shift = onset / Rate - press;
    for (double* time : {&press, &drag, &release, &press2, &leave, &end})
        *time += shift;

    double const a4 = PeakNear(mix, press + 0.1, drag - 0.05, 440.);
    EXPECT_LT(Cents(a4, 440.), 5.) << a4 << " Hz";
    // Loud enough to be heard at a listening volume kept for music: at least
    // -32 dBFS over its first half second, at the mouse volume of 0.5.
    EXPECT_GT(Decibels(Rms(mix, press, press + 0.5), 1.), -32.);
    double const a5Level = Rms(mix, drag + 0.1, release - 0.05);
    double const a5 = PeakNear(mix, drag + 0.1, release - 0.05, 880.);
    EXPECT_LT(Cents(a5, 880.), 5.) << a5 << " Hz";
    EXPECT_GT(a5Level, 5e-4); // played at the mouse volume of 0.5
    EXPECT_LT(Decibels(Rms(mix, release + 1.2, press2 - 0.05), a5Level), -40.);

    double const c5Level = Rms(mix, press2 + 0.1, leave - 0.05);
    double const c5 = PeakNear(mix, press2 + 0.1, leave - 0.05, 523.2511);
    EXPECT_LT(Cents(c5, 523.2511), 5.) << c5 << " Hz";
    EXPECT_GT(c5Level, 5e-4);
    EXPECT_LT(Decibels(Rms(mix, leave + 1.2, end - 0.05), c5Level), -40.);
}
} // namespace
