// The progress bar against a player stand-in: press, drag, release and wheel
// sequences and the work they hand to the update thread, its looks, the
// gauge, and its fade in and out on the tests' clock.
#include "MusicViewFixture.h"

#include "app/Sources/Render/PianoScreen/UIMusicBar.h"
#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace MusicPanelTests
{
namespace
{
    using Log = std::vector<std::string>;

    // Logs what the bar hands over; the playing flag is the test's.
    class PlayerStandIn : public UI::IMusicBarPlayer
    {
    public:
        PlayerStandIn(bool& parPlaying, Log& parLog)
            : FPlaying(parPlaying)
            , FLog(parLog)
        {
        }
        bool IsPlaying() const override { return FPlaying; }
        void SetTime(float parSeconds) override
        {
            std::ostringstream text;
            text << "seek " << parSeconds;
            FLog.push_back(text.str());
        }
        void PostPlayPause() override { FLog.push_back("play/pause"); }

    private:
        bool& FPlaying;
        Log& FLog;
    };

    // The bar at (100, 1000), 400 x 8 units, over a 200 s piece.
    constexpr float Left = 100.0f;
    constexpr float Top = 1000.0f;
    constexpr float Width = 400.0f;
    constexpr float Middle = Top + 4.0f;

    class MusicBarTest : public MusicViewTest
    {
    protected:
        void SetUp() override
        {
            MusicViewTest::SetUp();
            FManager = TRACKED_NEW UI::UIManager();
            FManager->Init(UILayer::BackgroundLayers, UILayer::ForegroundLayers, Box(0, 0, 2560, 1440));
            UI::UIFrameProperties frame;
            frame.FAbsolutePosition = float2(Left, Top);
            frame.FAbsoluteSize = float2(Width, 8.0f);
            FBar = TRACKED_NEW UI::UIMusicBar(frame, FManager.Get());
            FBar->SetMusicDuration(200.0f);
            FBar->SetPlayerLink(TRACKED_NEW PlayerStandIn(FPlaying, FLog));
            Draw();
        }

        void TearDown() override
        {
            FBar = nullptr;
            FManager = nullptr;
            MusicViewTest::TearDown();
        }

        void Draw()
        {
            BoundingBox const main = Box(0, 0, 2560, 1440);
            FBar->OnDraw(UI::UIRenderContext{&main});
        }

        void Press(float parX, float parY = Middle, int parButton = 0) { Mouse(parX, parY, parButton, 1); }
        void Release(float parX, float parY = Middle, int parButton = 0) { Mouse(parX, parY, parButton, 0); }
        void Mouse(float parX, float parY, int parButton, signed char parAction)
        {
            FBar->OnMouseButtonEvent(float2(parX, parY), parButton, parAction);
        }
        void Move(float parX, float parY = Middle) { FBar->OnCursorMoveEvent(float2(parX, parY), float2(parX, parY)); }
        void Wheel(float parVertical, float parX = Left + 10.0f, float parHorizontal = 0.0f)
        {
            ScrollEvent event{float2(parX, Middle), float2(parHorizontal, parVertical), false};
            FBar->OnScrollEvent(event);
            EXPECT_FALSE(event.consumed);
        }
        void ExpectLook(float parTransparency, unsigned int parBorder)
        {
            EXPECT_EQ(FBar->GetTransparency(), parTransparency);
            ColorRGBAf const expected(parBorder);
            EXPECT_EQ(FBar->GetBorderColor().r, expected.r);
            EXPECT_EQ(FBar->GetBorderColor().a, expected.a);
        }
        Log Take()
        {
            Log log;
            log.swap(FLog);
            return log;
        }

        bool FPlaying = true;
        Log FLog;
        scopedptr<UI::UIManager> FManager;
        scopedptr<UI::UIMusicBar> FBar;
    };
} // namespace

// A quick click on a playing piece, press and release in one frame (the
// player still reads as playing at the release): pause, seek to a quarter of
// 200 s, continue. Nothing is left to continue afterwards.
TEST_F(MusicBarTest, QuickClickWhilePlayingSeeksAndGoesOn)
{
    Press(Left + Width / 4.0f);
    EXPECT_TRUE(FBar->IsDragging());
    EXPECT_TRUE(FBar->WasPlaying());
    Release(Left + Width / 4.0f);
    EXPECT_EQ(Take(), (Log{"seek 50", "play/pause", "play/pause"}));
    EXPECT_FALSE(FBar->IsDragging());
    EXPECT_FALSE(FBar->WasPlaying());
    ExpectLook(0.75f, 0xFFFFFF88u);
}

// Press while playing, the pause runs, the drag seeks and clamps at both
// ends, the release outside the bar continues once.
TEST_F(MusicBarTest, DragWhilePausedByThePress)
{
    Press(Left);
    ExpectLook(1.0f, 0xFFFFFF88u);
    FPlaying = false; // the update thread ran the pause
    Move(Left + Width);
    Move(Left + Width + 300.0f, 20.0f);
    Move(Left - 50.0f);
    Move(Left + Width / 2.0f, 0.0f);
    Release(Left + Width / 2.0f, 0.0f);
    EXPECT_EQ(Take(), (Log{"seek 0", "play/pause", "seek 200", "seek 200", "seek 0", "seek 100", "play/pause"}));
    ExpectLook(0.5f, 0xFFFFFF00u);
    Release(Left);
    EXPECT_TRUE(Take().empty());
}

// Paused or stopped: the press only seeks and the release starts nothing.
// A play notice from elsewhere (the keyboard) before the release leaves it
// nothing to continue.
TEST_F(MusicBarTest, ReleaseContinuesOnlyWhatThePressPaused)
{
    FPlaying = false;
    Press(Left + Width);
    Release(Left + Width);
    EXPECT_EQ(Take(), (Log{"seek 200"}));

    FPlaying = true;
    Press(Left + 100.0f);
    FBar->OnMusicPaused();
    FBar->OnMusicPlayed();
    Release(Left + 100.0f);
    EXPECT_EQ(Take(), (Log{"seek 50", "play/pause"}));
}

// Notices reach the bar in the order the update thread posted them, and a
// play notice may still be on its way when the bar is pressed (Space resumed
// the piece just before): it is older than the press and must not cancel the
// continue. Only a play after the bar's pause has reported does.
TEST_F(MusicBarTest, APlayNoticeOlderThanThePressKeepsTheContinue)
{
    struct Case
    {
        char const* what;
        std::string events; // P press, R release, p pause notice, y play notice
        Log expected;
    };
    Case const cases[] = {
        {"play notice before the bar's pause ran", "PypR", {"seek 50", "play/pause", "play/pause"}},
        {"both notices after the release", "PRpy", {"seek 50", "play/pause", "play/pause"}},
        {"second click, first click's notices late",
         "PRPpyR",
         {"seek 50", "play/pause", "play/pause", "seek 50", "play/pause", "play/pause"}},
        {"resumed by the keyboard during the drag", "PpyR", {"seek 50", "play/pause"}},
    };
    for (Case const& c : cases)
    {
        FBar->SetPlayerLink(nullptr);
        FBar->SetPlayerLink(TRACKED_NEW PlayerStandIn(FPlaying, FLog));
        FPlaying = true;
        for (char const event : c.events)
        {
            if (event == 'P')
                Press(Left + 100.0f);
            else if (event == 'R')
                Release(Left + 100.0f);
            else if (event == 'p')
                FBar->OnMusicPaused();
            else if (event == 'y')
                FBar->OnMusicPlayed();
        }
        EXPECT_EQ(Take(), c.expected) << c.what;
        EXPECT_FALSE(FBar->WasPlaying()) << c.what;
    }
}

// A new piece (G, or a terminal key) or any other play that is not the bar's
// own continue starts the player while the bar is held: the drag gives way.
// It stops seeking, as soon as the player's flag or the play notice tells,
// and its release has nothing to continue: the new piece plays on from its
// start, and nothing is reported.
TEST_F(MusicBarTest, APieceStartedDuringTheDragEndsIt)
{
    struct Case
    {
        char const* what;
        // + and -: the player's flag; P press, M move, R release; p pause
        // notice, y play notice
        std::string events;
        Log expected;
    };
    Case const cases[] = {
        {"new piece after the bar's pause, moves between", "+P-pM+MppyMR", {"seek 50", "play/pause", "seek 100"}},
        {"new piece after the bar's pause, notices first", "+P-pM+ppyMR", {"seek 50", "play/pause", "seek 100"}},
        {"new piece on a piece that was paused", "-PM+MppyMR", {"seek 50", "seek 100"}},
        {"new piece right after the bar's pause ran", "+PMpMppyMR", {"seek 50", "play/pause", "seek 100"}},
    };
    for (Case const& c : cases)
    {
        FBar->SetPlayerLink(nullptr);
        FBar->SetPlayerLink(TRACKED_NEW PlayerStandIn(FPlaying, FLog));
        auto const reports = DrawingTests::Summary(DrawingTests::CaptureReports([&] {
            for (char const event : c.events)
            {
                if (event == '+' || event == '-')
                    FPlaying = event == '+';
                else if (event == 'P')
                    Press(Left + 100.0f);
                else if (event == 'M')
                    Move(Left + 200.0f);
                else if (event == 'R')
                    Release(Left + 200.0f);
                else if (event == 'p')
                    FBar->OnMusicPaused();
                else if (event == 'y')
                    FBar->OnMusicPlayed();
            }
        }));
        EXPECT_EQ(reports, std::vector<std::string>{}) << c.what;
        EXPECT_EQ(Take(), c.expected) << c.what;
        EXPECT_FALSE(FBar->IsDragging()) << c.what;
        EXPECT_FALSE(FBar->WasPlaying()) << c.what;
        ExpectLook(0.75f, 0xFFFFFF88u);
    }
}

// Right and middle buttons, presses outside the bar, key repeats and a bar
// without a player do nothing; hover follows the cursor.
TEST_F(MusicBarTest, IgnoredEventsAndHover)
{
    Press(Left + 10.0f, Middle, 1);
    Press(Left + 10.0f, Middle, 2);
    Press(Left - 1.0f);
    Press(Left + 10.0f, Top - 1.0f);
    Mouse(Left + 10.0f, Middle, 0, 2);
    EXPECT_FALSE(FBar->IsDragging());
    EXPECT_TRUE(Take().empty());

    Move(Left + 10.0f);
    ExpectLook(0.75f, 0xFFFFFF88u);
    Move(Left + 10.0f, Top - 20.0f);
    ExpectLook(0.5f, 0xFFFFFF00u);

    FBar->SetPlayerLink(nullptr);
    Move(Left + 10.0f);
    ExpectLook(0.5f, 0xFFFFFF00u);
    auto const reports = DrawingTests::CaptureReports([&] {
        Press(Left + 10.0f);
        Release(Left + 10.0f);
        Wheel(1.0f);
    });
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(FBar->IsDragging());
    EXPECT_TRUE(Take().empty());
}

// One second per wheel step, kept within the piece.
TEST_F(MusicBarTest, WheelSteps)
{
    struct Case
    {
        float timer;
        float offset;
        char const* seek;
    };
    for (Case c : {Case{10.5f, 1.0f, "seek 11.5"}, Case{0.4f, -1.0f, "seek 0"}, Case{199.5f, 2.0f, "seek 200"},
                   Case{-3.0f, -1.0f, "seek 0"}, Case{-0.5f, 1.0f, "seek 0.5"}, Case{-3.0f, 1.0f, "seek 0"}})
    {
        FBar->SetTimer(c.timer);
        Wheel(c.offset);
        EXPECT_EQ(Take(), (Log{c.seek})) << c.timer << " " << c.offset;
    }
    FBar->SetTimer(10.0f);
    Wheel(1.0f, Left - 5.0f);
    Wheel(0.0f, Left + 5.0f, 1.0f);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(FBar->IsDragging());
}

// No piece yet, or a bar of no width: the gauge is empty and a press seeks to 0.
TEST_F(MusicBarTest, NoDurationGivesZeroNeverNaN)
{
    FBar->SetMusicDuration(0.0f);
    FBar->SetTimer(12.0f);
    EXPECT_EQ(FBar->GetValue(), 0.0f);
    FPlaying = false;
    Press(Left + 100.0f);
    Release(Left + 100.0f);
    EXPECT_EQ(Take(), (Log{"seek 0"}));

    UI::UIFrameProperties flat;
    flat.FAbsolutePosition = float2(Left, Top);
    flat.FAbsoluteSize = float2(0.0f, 8.0f);
    FBar->SetFrameProperties(flat);
    FBar->SetMusicDuration(200.0f);
    Draw();
    EXPECT_EQ(FBar->SeekTime(float2(Left, Middle)), 0.0f);
}

TEST_F(MusicBarTest, GaugeValueIsClamped)
{
    struct Case
    {
        float value;
        float shown;
    };
    for (Case c :
         {Case{-0.2f, 0.0f}, Case{1.7f, 1.0f}, Case{0.25f, 0.25f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
    {
        FBar->SetValue(c.value);
        EXPECT_EQ(FBar->GetValue(), c.shown) << c.value;
    }
    FBar->SetTimer(50.0f);
    EXPECT_EQ(FBar->GetValue(), 0.25f);
    FBar->SetTimer(-2.0f);
    EXPECT_EQ(FBar->GetValue(), 0.0f);
    FBar->SetTimer(250.0f);
    EXPECT_EQ(FBar->GetValue(), 1.0f);
}

TEST_F(MusicBarTest, SecondPlayerIsReportedAndReplacesTheFirst)
{
    bool other = false;
    Log otherLog;
    auto const reports = DrawingTests::Summary(
        DrawingTests::CaptureReports([&] { FBar->SetPlayerLink(TRACKED_NEW PlayerStandIn(other, otherLog)); }));
    EXPECT_EQ(reports, std::vector<std::string>{"Warning FTimerSynchroItem == nullptr"});
    Press(Left);
    EXPECT_EQ(otherLog, (Log{"seek 0"}));
    EXPECT_TRUE(Take().empty());
}

// Invisible when made; 0.3 s delay then 0.5 s in; the exit fades it out and
// then reports it stopped.
TEST_F(MusicBarTest, FadesInAndOut)
{
    EXPECT_EQ(FBar->GetTransparency(), 0.0f);
    FManager->UpdateControllers(); // starts the fade
    Draw();
    EXPECT_EQ(FBar->GetTransparency(), 0.0f);
    EXPECT_EQ(FBar->GetPosition().y(), Top - 10.0f);
    Advance(0.8);
    FManager->UpdateControllers();
    Draw();
    EXPECT_EQ(FBar->GetTransparency(), 0.5f);
    EXPECT_EQ(FBar->GetPosition().y(), Top);
    EXPECT_FALSE(FBar->HasStopped()); // stops once past its end
    Advance(0.001);
    FManager->UpdateControllers();
    EXPECT_TRUE(FBar->HasStopped());

    FBar->StartUnloadAnimation();
    EXPECT_FALSE(FBar->HasStopped());
    Advance(0.501);
    FManager->UpdateControllers();
    EXPECT_EQ(FBar->GetTransparency(), 0.0f);
    EXPECT_TRUE(FBar->HasStopped());
}
} // namespace MusicPanelTests
