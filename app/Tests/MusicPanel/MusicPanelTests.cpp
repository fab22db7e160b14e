// The music panel as a whole: its notices, labels and icons, the infos box,
// the auto-hide of the controls and the cursor on the tests' clock, the
// transport row drawn, and its exit.
#include "MusicViewFixture.h"

#include "app/Sources/Render/PianoScreen/UIMusicController.h"
#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIHintManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/WindowManager.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>

namespace MusicPanelTests
{
namespace
{
    using Music::MusicInputAction::Type;
    using UI::PlayPauseIcon;

    // The panel over the top of a 2560 x 1440 UI space in a 1600 x 900 window,
    // the bar below it as the piano screen places it.
    class MusicPanelTest : public MusicViewTest
    {
    protected:
        void SetUp() override
        {
            MusicViewTest::SetUp();
            UI::gPixelRatio = 0.625f;
            FontManager::CreateInstance();
            FontManager::GetInstance()->Init("common/Fonts");
            FWindow = TRACKED_NEW WindowManager();
            FWindow->SetBBoxForCursorPos(Box(0, 0, 2560, 1440));
            FManager = TRACKED_NEW UI::UIManager();
            FManager->Init(UILayer::BackgroundLayers, UILayer::ForegroundLayers, Box(0, 0, 2560, 1440));
            FManager->InitHintManager(1);
            FManager->GetHintManager()->InitComponent(UI::HintStyle::Default, UILayer::Hint);

            UI::UIFrameProperties frame;
            frame.FAbsolutePosition = float2(0.0f, 300.0f);
            frame.FAbsoluteSize = float2(2560.0f, 800.0f);
            FPanel = TRACKED_NEW UI::UIMusicController(FManager.Get(), frame, FWindow.Get());
            FManager->AddComponent(UILayer::Content, FPanel.Get());
            UI::UIFrameProperties barPlace;
            barPlace.FAbsolutePosition = float2(0.0f, 1300.0f);
            barPlace.FAbsoluteSize = float2(2560.0f, 20.0f);
            FBarFather = TRACKED_NEW UI::UIContainer(barPlace);
            FBarFather->AddComponent_AssertNotContained(FPanel->GetMusicBar());
            FManager->AddComponent(UILayer::Content, FBarFather.Get());
        }

        void TearDown() override
        {
            // The piano screen takes the bar out of its list before the panel goes.
            FPanel->GetMusicBar()->RemoveFromFather();
            FBarFather = nullptr;
            FPanel = nullptr;
            if (FManager != nullptr)
            {
                FManager->GetHintManager()->ClearComponent(UI::HintStyle::Default);
                FManager->DeleteHintManager();
            }
            FManager = nullptr;
            FWindow = nullptr;
            Singleton<FontManager>::DeleteInstance();
            MusicViewTest::TearDown();
        }

        void Frame()
        {
            FManager->UpdateControllers();
            FManager->DrawBackground();
            FManager->DrawForeground();
        }

        static Music::PlayerStatesSnapshot Piece(float parDuration)
        {
            auto states = std::make_shared<std::vector<Music::PlayerState>>();
            states->push_back(State(0.0f, {Note(40, 1.0f, Music::NoteLabel::Melody)}));
            states->push_back(State(parDuration - 1.0f, {Note(44, 1.0f, Music::NoteLabel::Bass)}));
            return states;
        }

        static void Key(int parKey) { InputManager::GetInstance()->OnKeyEvent(parKey, 1); }
        static void MoveTo(float2 parPosition)
        {
            InputManager::GetInstance()->CursorMoveEvent(parPosition, parPosition);
        }

        scopedptr<WindowManager> FWindow;
        scopedptr<UI::UIManager> FManager;
        refptr<UI::UIMusicController> FPanel;
        scopedptr<UI::UIContainer> FBarFather;
    };
} // namespace

// The icon after each command, for a playing and a paused player.
TEST(TransportIcons, PlayPauseIconAfterEachCommand)
{
    struct Case
    {
        int command;
        PlayPauseIcon::Type playing;
        PlayPauseIcon::Type paused;
    };
    for (Case c :
         {Case{0, PlayPauseIcon::Play, PlayPauseIcon::Pause}, Case{1, PlayPauseIcon::Play, PlayPauseIcon::Play},
          Case{2, PlayPauseIcon::Pause, PlayPauseIcon::Pause}, Case{3, PlayPauseIcon::Pause, PlayPauseIcon::Pause},
          Case{4, PlayPauseIcon::Unchanged, PlayPauseIcon::Unchanged},
          Case{5, PlayPauseIcon::Unchanged, PlayPauseIcon::Unchanged},
          Case{6, PlayPauseIcon::Unchanged, PlayPauseIcon::Unchanged},
          Case{7, PlayPauseIcon::Unchanged, PlayPauseIcon::Unchanged},
          Case{8, PlayPauseIcon::Unchanged, PlayPauseIcon::Unchanged},
          Case{9, PlayPauseIcon::Unchanged, PlayPauseIcon::Unchanged}})
    {
        EXPECT_EQ(PlayPauseIcon::After(c.command, true), c.playing) << c.command;
        EXPECT_EQ(PlayPauseIcon::After(c.command, false), c.paused) << c.command;
    }
}

// The labels: empty until the first piece, then the time and the duration;
// a speed other than 1 shows; the icon follows the player's notices.
TEST_F(MusicPanelTest, LabelsAndIconFollowTheNotices)
{
    Frame();
    FPanel->SetTimer(-0.5f);
    EXPECT_EQ(FPanel->GetTimerText()->GetText(), L"");
    EXPECT_FALSE(FPanel->GetMusicComponent()->IsHidden());

    FPanel->SetMusic(Piece(200.2f));
    EXPECT_EQ(FPanel->GetTimerText()->GetText(), L"-00:01 / 03:20");
    FPanel->SetTimer(75.9f);
    EXPECT_EQ(FPanel->GetTimerText()->GetText(), L"01:15 / 03:20");
    FPanel->SetTimer(-3.0f);
    EXPECT_EQ(FPanel->GetTimerText()->GetText(), L"-00:04 / 03:20");

    FPanel->SetSpeed(2.0f);
    EXPECT_EQ(FPanel->GetSpeedText()->GetText(), L"x2");
    FPanel->SetSpeed(1.0f);
    EXPECT_EQ(FPanel->GetSpeedText()->GetText(), L"");

    UI::UIMusicPlayer* const row = FPanel->GetTransportRow();
    EXPECT_EQ(row->GetButton(0)->GetTexture(), row->GetPauseTexture());
    FPanel->PauseMusic();
    EXPECT_EQ(row->GetButton(0)->GetTexture(), row->GetPlayTexture());
    FPanel->PlayMusic();
    EXPECT_EQ(row->GetButton(0)->GetTexture(), row->GetPauseTexture());

    FPanel->SetSizeInBeats(8.0f);
    EXPECT_EQ(FPanel->GetSizeInBeats(), 8.0f);
}

// Before the music manager is set (the first piece is still being
// composed), transport keys and clicks do nothing and report nothing.
TEST_F(MusicPanelTest, TransportBeforeTheManagerIsSetDoesNothing)
{
    Frame();
    auto const reports = DrawingTests::CaptureReports([&] {
        for (int key : {GLFW_KEY_SPACE, GLFW_KEY_S, GLFW_KEY_R, GLFW_KEY_G, GLFW_KEY_BACKSPACE, GLFW_KEY_MINUS,
                        GLFW_KEY_0, GLFW_KEY_EQUAL})
            Key(key);
    });
    EXPECT_TRUE(reports.empty()) << DrawingTests::Summary(reports).front();
    UI::UIMusicPlayer* const row = FPanel->GetTransportRow();
    EXPECT_EQ(row->GetButton(0)->GetTexture(), row->GetPauseTexture());
}

// The button and the key I open and close the box; another id only closes
// it; after DisableButton nothing toggles it.
TEST_F(MusicPanelTest, InfosBoxToggles)
{
    Frame();
    UI::UIMusicInfosController* const infos = FPanel->GetMusicInfosController();
    FPanel->SetMusicInfos(L"Random\nSeed: 1 2 3");
    EXPECT_EQ(infos->GetText()->GetText(), L"Random\nSeed: 1 2 3");
    EXPECT_FALSE(infos->IsBoxOpen());

    BoundingBox const button = infos->GetButton()->GetBBox();
    float2 const centre(button.GetPosition().x() + button.GetSize().x() / 2.0f,
                        button.GetPosition().y() + button.GetSize().y() / 2.0f);
    EXPECT_EQ(button.GetPosition().y() + button.GetSize().y(), 300.0f); // just above the panel
    InputManager::GetInstance()->MouseButtonEvent(centre, 0, 1);
    InputManager::GetInstance()->MouseButtonEvent(centre, 0, 0);
    EXPECT_TRUE(infos->IsBoxOpen());
    Frame();
    float2 const inBox(infos->GetBox()->GetBBox().GetPosition().x() + 2.0f,
                       infos->GetBox()->GetBBox().GetPosition().y() + 2.0f);
    EXPECT_TRUE(infos->IsPositionInBox(inBox));
    Key(GLFW_KEY_I);
    EXPECT_FALSE(infos->IsBoxOpen());
    EXPECT_FALSE(infos->IsPositionInBox(inBox));
    EXPECT_TRUE(infos->IsPositionInBox(centre));

    static_cast<UI::UIButtonListener*>(infos)->OnCall(1);
    EXPECT_FALSE(infos->IsBoxOpen());
    Key(GLFW_KEY_I);
    EXPECT_TRUE(infos->IsBoxOpen());
    static_cast<UI::UIButtonListener*>(infos)->OnCall(1);
    EXPECT_FALSE(infos->IsBoxOpen());

    infos->DisableButton();
    Key(GLFW_KEY_I);
    EXPECT_FALSE(infos->IsBoxOpen());
}

// A rest of 1.0 s away from the controls hides them, 1.5 s the cursor; a
// move inside the window brings both back and restarts the delays; resting
// over the transport row hides nothing.
TEST_F(MusicPanelTest, AutoHideOnTheClock)
{
    Frame();
    Advance(0.999);
    Frame();
    EXPECT_FALSE(FPanel->IsPlayerDisabled());
    Advance(0.002);
    Frame();
    EXPECT_TRUE(FPanel->IsPlayerDisabled());
    EXPECT_TRUE(FPanel->GetSpeedText()->IsHidden());
    EXPECT_FALSE(FPanel->IsCursorHidden());
    Advance(0.498);
    Frame();
    EXPECT_FALSE(FPanel->IsCursorHidden());
    Advance(0.002);
    Frame();
    EXPECT_TRUE(FPanel->IsCursorHidden());

    MoveTo(float2(100.0f, 700.0f));
    EXPECT_FALSE(FPanel->IsPlayerDisabled());
    EXPECT_FALSE(FPanel->IsCursorHidden());
    Advance(0.9);
    Frame();
    EXPECT_FALSE(FPanel->IsPlayerDisabled());

    // Outside the window: only the controls' flag changes.
    Advance(0.2);
    Frame();
    EXPECT_TRUE(FPanel->IsPlayerDisabled());
    MoveTo(float2(-10.0f, 5000.0f));
    EXPECT_TRUE(FPanel->IsPlayerDisabled());

    // Over the transport row, nothing hides.
    BoundingBox const row = FPanel->GetTransportRow()->GetBBox();
    MoveTo(float2(row.GetPosition().x() + 5.0f, row.GetPosition().y() + 5.0f));
    EXPECT_FALSE(FPanel->IsPlayerDisabled());
    Advance(3.0);
    Frame();
    EXPECT_FALSE(FPanel->IsPlayerDisabled());
    EXPECT_FALSE(FPanel->IsCursorHidden());
}

// Mouse activity that comes before the controls are placed again (a frame's
// input runs before its UI update, after a resize or during a screen change):
// no report, and the rest over the row still hides nothing.
TEST_F(MusicPanelTest, MouseActivityBeforeTheControlsArePlacedAgain)
{
    Frame();
    UI::UIMusicInfosController* const infos = FPanel->GetMusicInfosController();
    Key(GLFW_KEY_I);
    Frame();
    BoundingBox const row = FPanel->GetTransportRow()->GetBBox();
    float2 const over(row.GetPosition().x() + 5.0f, row.GetPosition().y() + 5.0f);
    MoveTo(over);
    for (UI::UIComponent* part :
         {static_cast<UI::UIComponent*>(FPanel->GetTransportRow()), static_cast<UI::UIComponent*>(infos->GetButton()),
          static_cast<UI::UIComponent*>(infos->GetBox())})
        part->InvalidatePlacement();
    auto const reports = DrawingTests::CaptureReports([&] {
        MoveTo(float2(over.x() + 1.0f, over.y()));
        InputManager::GetInstance()->MouseButtonEvent(over, 0, 1);
        InputManager::GetInstance()->MouseButtonEvent(over, 0, 0);
    });
    EXPECT_TRUE(reports.empty()) << DrawingTests::Summary(reports).front();
    Advance(3.0);
    Frame();
    EXPECT_FALSE(FPanel->IsPlayerDisabled());
}

// The exit fades everything out; HasStopped only once the bar, the timer
// label and the view are done, also with no piece ever set; mouse activity
// no longer shows a hidden cursor.
TEST_F(MusicPanelTest, ExitAnimation)
{
    Frame();
    Advance(2.0);
    Frame();
    Frame();
    EXPECT_TRUE(FPanel->IsCursorHidden());
    FPanel->StartUnloadAnimation();
    EXPECT_FALSE(FPanel->HasStopped());
    MoveTo(float2(100.0f, 700.0f));
    EXPECT_TRUE(FPanel->IsCursorHidden());
    for (int i = 0; i < 3; ++i)
    {
        Advance(0.5);
        Frame();
    }
    Advance(0.01);
    Frame();
    EXPECT_TRUE(FPanel->HasStopped());
    EXPECT_FALSE(FPanel->GetMusicInfosController()->IsBoxOpen());
}

// Notices still queued for a visit that is being left change nothing.
TEST_F(MusicPanelTest, NoticesDroppedOnceLeft)
{
    Frame();
    FPanel->SetMusic(Piece(100.0f));
    FPanel->SetTimer(10.0f);
    FPanel->DropNotices();
    FPanel->SetMusic(Piece(20.0f));
    FPanel->SetTimer(50.0f);
    FPanel->SetSpeed(2.0f);
    FPanel->PauseMusic();
    FPanel->StopMusic();
    FPanel->SetMusicInfos(L"late");
    EXPECT_EQ(FPanel->GetTimerText()->GetText(), L"00:10 / 01:40");
    EXPECT_EQ(FPanel->GetMusicComponent()->GetTimer(), 10.0f);
    EXPECT_EQ(FPanel->GetSpeedText()->GetText(), L"");
    EXPECT_EQ(FPanel->GetTransportRow()->GetButton(0)->GetTexture(), FPanel->GetTransportRow()->GetPauseTexture());
    EXPECT_EQ(FPanel->GetMusicInfosController()->GetText()->GetText(), L"");
    EXPECT_EQ(FPanel->GetSizeInBeats(), 6.0f);
}

// The transport row drawn over the panel: each button's box holds its icon's
// light pixels, decoded from the generated files.
TEST_F(MusicPanelTest, TransportRowIconsAreDrawn)
{
    Advance(0.5);
    Frame(); // places everything, fade-in over
    Advance(0.5);
    Frame();
    UI::UIMusicPlayer* const row = FPanel->GetTransportRow();
    EXPECT_NEAR(row->GetTransparency(), 0.8f, 1e-6f);

    DrawingTests::Target target(1600, 900);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<unsigned char> picture;
    auto const reports = DrawingTests::CaptureReports([&] {
        FManager->DrawBackground();
        FManager->DrawForeground();
        picture = target.ReadTopDown();
    });
    glDisable(GL_BLEND);
    EXPECT_TRUE(reports.empty()) << DrawingTests::Summary(reports).front();

    for (unsigned int i = 0; i < UI::UIMusicPlayer::ButtonNb; ++i)
    {
        BoundingBox const box = row->GetButton(i)->GetBBox().PixelCoords();
        EXPECT_EQ(box.GetSize().x(), 40.0f) << i;
        EXPECT_EQ(box.GetSize().y(), 40.0f) << i;
        unsigned int light = 0;
        for (int y = int(box.GetPosition().y()); y < int(box.GetPosition().y() + box.GetSize().y()); ++y)
        {
            for (int x = int(box.GetPosition().x()); x < int(box.GetPosition().x() + box.GetSize().x()); ++x)
            {
                std::size_t const at = (std::size_t(y) * 1600 + x) * 4;
                if (picture[at] > 150 && picture[at + 1] > 150 && picture[at + 2] > 150)
                    ++light;
            }
        }
        EXPECT_GT(light, 80u) << "button " << i;
    }
    // The buttons touch: each starts where the previous one ends.
    for (unsigned int i = 1; i < UI::UIMusicPlayer::ButtonNb; ++i)
        EXPECT_EQ(row->GetButton(i)->GetBBox().GetPosition().x(),
                  row->GetButton(i - 1)->GetBBox().GetPosition().x() + row->GetButton(i - 1)->GetBBox().GetSize().x());
}

// Resting on a transport button shows its hint.
TEST_F(MusicPanelTest, TransportHints)
{
    Frame();
    UI::UIHintManager* const hints = FManager->GetHintManager();
    wchar_t const* const texts[UI::UIMusicPlayer::ButtonNb] = {
        L"Play/Pause (SPACE)",  L"Stop (S)",      L"Replay (R)",      L"Regen (G)",
        L"Go Back (BACKSPACE)", L"Slow Down (-)", L"Reset Speed (0)", L"Speed Up (+)"};
    for (unsigned int i = 0; i < UI::UIMusicPlayer::ButtonNb; ++i)
    {
        // Away from every button until the last hint is gone, then a rest on this one.
        MoveTo(float2(2000.0f, 1400.0f));
        for (int frame = 0; frame < 2; ++frame)
        {
            Advance(0.2);
            Frame();
        }
        BoundingBox const box = FPanel->GetTransportRow()->GetButton(i)->GetBBox();
        MoveTo(float2(box.GetPosition().x() + 10.0f, box.GetPosition().y() + 10.0f));
        Advance(0.3);
        Frame();
        ASSERT_NE(hints->GetRequestedHint(), nullptr) << i;
        EXPECT_EQ(hints->GetRequestedHint()->GetProperties().text, texts[i]);
    }
}

// While a piece plays and the bar fades in, the view is not rebuilt.
TEST_F(MusicPanelTest, NoRebuildWhilePlaying)
{
    FPanel->SetMusic(Piece(30.0f));
    FPanel->SetTempo(72);
    Frame();
    unsigned int const built = FPanel->GetMusicComponent()->GetVAO()->GetRebuildCount();
    for (int frame = 0; frame < 100; ++frame)
    {
        FPanel->SetTimer(-1.0f + float(frame) / 60.0f);
        Advance(1.0 / 60.0);
        Frame();
    }
    EXPECT_EQ(FPanel->GetMusicComponent()->GetVAO()->GetRebuildCount(), built);
}
} // namespace MusicPanelTests
