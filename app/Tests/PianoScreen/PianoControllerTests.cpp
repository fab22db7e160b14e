// The piano panel as a whole under a real context: its tree, notes reaching
// the keyboard, the circles and the glow, note offs held by the pedal, the
// "Sustain" box, the glow's fade and the panel's exit.
#include "PanelFixture.h"
#include "Reports.h"

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Render/PianoScreen/MusicBackgroundComponent.h"
#include "app/Sources/Render/PianoScreen/PianoKeyCircleEffects.h"
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"
#include "app/Sources/Render/PianoScreen/UIPianoController.h"
#include "app/Sources/Render/PianoScreen/UIPianoVAO.h"
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Global;
using PianoScreenTest::PanelTest;
using PianoScreenTest::Report;
using PianoScreenTest::ReportsOf;

namespace
{
// The label value these tests play their notes with; its colour is never checked in this file.
constexpr auto MelodyLabel = static_cast<Music::NoteLabel::Type>(1);

// Builds the whole panel at (300, 600) UI units over the fixture's world and adds it to the
// content layer. Only its position is given: fitting to content lets the keyboard decide its size.
class ControllerTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Fonts come up before the panel is built, and TearDown deletes them only after the panel
        // is gone, so any text the panel makes finds them.
        FontManager::CreateInstance();
        FontManager::GetInstance()->Init("common/Fonts");
        UI::UIFrameProperties frame;
        frame.FAbsolutePosition = float2(300.f, 600.f);
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        // ReportsOf gathers every report raised while the lambda runs. gtest streams the message
        // only when the expectation fails, so front() is never read on an empty list.
        std::vector<Report> const reports =
            ReportsOf([&] { FPanel = TRACKED_NEW UI::UIPianoController(FUIManager.Get(), frame); });
        EXPECT_TRUE(reports.empty()) << reports.front();
        FUIManager->AddComponent(UILayer::Content, FPanel.Get());
    }

    void TearDown() override
    {
        // The panel goes first, because the base TearDown needs the test's components gone and the
        // fonts must outlive it.
        FPanel = nullptr;
        Singleton<FontManager>::DeleteInstance();
        PanelTest::TearDown();
    }

    // One controller update then one draw. On the test's clock, time moves only through Advance or
    // Until, so a bare Frame does not step the animations forward.
    void Frame()
    {
        FUIManager->UpdateControllers();
        DrawFrame();
    }

    // A key counts as lit when its pressed colour has a non-zero alpha or red. A stopped key reads
    // all four channels as zero.
    bool IsLit(uint8_t parKey) const
    {
        return FPanel->GetPianoComponent()->GetVAO()->GetPressedColor(parKey)[3] != 0.f ||
               FPanel->GetPianoComponent()->GetVAO()->GetPressedColor(parKey)[0] != 0.f;
    }

    // The circles' note list, which the panel keeps filling even though it hides the circles.
    std::vector<UI::NoteInfos> const& Circles() const { return FPanel->GetPianoEffects()->GetNoteList(); }

    scopedptr<UI::UIPianoController> FPanel;
};

TEST_F(ControllerTest, TheTreeHasTheKeyboardWithItsGlowAndBoxAndHiddenCircles)
{
    Frame();
    FPanel->PlayNote(40, 1.f, MelodyLabel);
    // The second frame, with a note sounding, must raise no report either.
    std::vector<Report> const reports = ReportsOf([&] { Frame(); });
    EXPECT_TRUE(reports.empty()) << reports.front();

    UI::UIPianoComponent* const keyboard = FPanel->GetPianoComponent();
    // The keyboard is the panel's only child. Its two children come in draw order: the glow first,
    // then the Sustain box.
    ASSERT_EQ(FPanel->GetComponents().size(), 1u);
    EXPECT_EQ(FPanel->GetComponents()[0].Get(), keyboard);
    ASSERT_EQ(keyboard->GetComponents().size(), 2u);
    EXPECT_EQ(keyboard->GetComponents()[0].Get(), FPanel->GetMusicBackground());
    EXPECT_EQ(keyboard->GetComponents()[1].Get(), FPanel->GetSustainRectangle());
    EXPECT_TRUE(FPanel->GetPianoEffects()->IsHidden());
    EXPECT_EQ(FPanel->GetMusicBackground()->GetColor().a, 0x1A / 255.f);

    Frame();
    // After one more frame the keyboard is 1900 UI units wide, and the glow matches its width and
    // top.
    EXPECT_EQ(keyboard->GetBBox().GetSize().x(), 1900.f);
    EXPECT_EQ(FPanel->GetMusicBackground()->GetBBox().GetSize().x(), 1900.f);
    EXPECT_EQ(FPanel->GetMusicBackground()->GetBBox().GetPosition().y(), keyboard->GetBBox().GetPosition().y());
}

TEST_F(ControllerTest, NotesReachEveryPartAndThePedalHoldsNoteOffs)
{
    Frame();
    Advance(16667); // a stop time of 0 would read as a note still sounding
    FPanel->PlayNote(40, 0.5f, MelodyLabel);
    EXPECT_TRUE(IsLit(40));
    // One note makes exactly one circle, and the glow's ring puts it in slot 0.
    ASSERT_EQ(Circles().size(), 1u);
    EXPECT_EQ(FPanel->GetMusicBackground()->GetRing().GetKey(0), 40);
    // The note off unlights the key, gives the circle a stop time, and frees the ring slot.
    FPanel->StopNote(40);
    EXPECT_FALSE(IsLit(40));
    EXPECT_NE(Circles()[0].timeStop, 0u);
    EXPECT_EQ(FPanel->GetMusicBackground()->GetRing().GetKey(0), UI::GlowNoteRing::FreeSlot);

    // With the pedal down, the three note offs are held. The keys stay lit, and the last circle
    // (index 3, key 43, after 40, 41 and 45) has no stop time yet.
    FPanel->SetSustain(true);
    for (uint8_t key : {41, 45, 43})
        FPanel->PlayNote(key, 1.f, MelodyLabel);
    for (uint8_t key : {41, 45, 43})
        FPanel->StopNote(key);
    for (uint8_t key : {41, 45, 43})
        EXPECT_TRUE(IsLit(key)) << int(key);
    EXPECT_EQ(Circles()[3].timeStop, 0u);
    FPanel->SetSustain(true); // down again: nothing released
    EXPECT_TRUE(IsLit(41));
    // Lifting the pedal lets every held note off through at once. Every circle, the first one's
    // included, then has a stop time.
    FPanel->SetSustain(false);
    for (uint8_t key : {41, 45, 43})
        EXPECT_FALSE(IsLit(key)) << int(key);
    for (UI::NoteInfos const& circle : Circles())
        EXPECT_NE(circle.timeStop, 0u) << int(circle.key);
    EXPECT_FALSE(FPanel->IsSustainDown());
}

// An updater that does nothing on init or stop; it exists only to be given to the instrument.
class TestUpdater : public AUpdater
{
protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

TEST_F(ControllerTest, TheInstrumentsNoticesReachThePanel)
{
    Frame();
    scopedptr<TestUpdater> updater = TRACKED_NEW TestUpdater();
    // The instrument's notices travel through the render queue, so each check follows a
    // RunRenderPass. The note off came after the pedal went down, so the key stays lit until the
    // pedal lifts.
    scopedptr<Clavina> piano = TRACKED_NEW Clavina(updater.Get()); // no samples: silent
    piano->SetPianoController(FPanel.Get());
    piano->PlayNote(50, 0.5f, MelodyLabel);
    piano->SetSustain(true);
    piano->StopNote(50);
    RunRenderPass();
    EXPECT_TRUE(IsLit(50));
    EXPECT_TRUE(FPanel->IsSustainDown());
    piano->SetSustain(false);
    RunRenderPass();
    EXPECT_FALSE(IsLit(50));
    // The instrument lets go of the panel before CleanUp, so nothing is sent to it afterwards.
    piano->SetPianoController(nullptr);
    piano->CleanUp();
}

TEST_F(ControllerTest, TheSustainBoxSitsRightOfTheKeyboardGreyThenGreen)
{
    // Waits for the keyboard's slide to end, so the box is measured in its final place.
    ASSERT_TRUE(Until([&] { return FPanel->GetPianoComponent()->HasStopped(); }, [&] { Frame(); }));
    Frame();
    BoundingBox const box = FPanel->GetSustainRectangle()->GetBBox().PixelCoords();
    // Its lower left corner 2 pixels right of the keyboard's lower right one.
    EXPECT_EQ(box.GetPosition().x(), 1377.f);
    // The box's bottom edge lines up with the keyboard's bottom: 375 + 100 = 475 window pixels.
    EXPECT_EQ(box.GetPosition().y() + box.GetSize().y(), 475.f);
    EXPECT_GT(box.GetSize().x(), 30.f);
    EXPECT_GT(box.GetSize().y(), 13.f);

    // A point 2 pixels in from the left and 3 up from the bottom shows only the fill. Grey 0x88 at
    // transparency 0.8 over black reads about 109 per channel.
    float const x = box.GetPosition().x() + 2.f, y = box.GetPosition().y() + box.GetSize().y() - 3.f;
    Rgb rgb = At(DrawFrame(), x, y);
    EXPECT_NEAR(rgb.r, 0x88 * 0.8f, 2);
    EXPECT_NEAR(rgb.g, 0x88 * 0.8f, 2);
    EXPECT_NEAR(rgb.b, 0x88 * 0.8f, 2);
    // The text is white somewhere in the box.
    std::vector<unsigned char> const frame = DrawFrame();
    // The brightest green anywhere in the box must pass 180. That is above the grey fill (about
    // 109) and the green fill (0xAA * 0.8 = 136), so only the text can reach it.
    int brightest = 0;
    for (float px = box.GetPosition().x(); px < box.GetPosition().x() + box.GetSize().x(); ++px)
        for (float py = box.GetPosition().y(); py < box.GetPosition().y() + box.GetSize().y(); ++py)
            brightest = std::max(brightest, At(frame, px, py).g);
    EXPECT_GT(brightest, 180);

    FPanel->SetSustain(true);
    rgb = At(DrawFrame(), x, y);
    // Pedal down turns the fill green: 0, 136, 68 after the 0.8 transparency.
    EXPECT_NEAR(rgb.r, 0, 2);
    EXPECT_NEAR(rgb.g, 0xAA * 0.8f, 2);
    EXPECT_NEAR(rgb.b, 0x55 * 0.8f, 2);
    FPanel->SetSustain(false);
    EXPECT_NEAR(At(DrawFrame(), x, y).g, 0x88 * 0.8f, 2);
}

TEST_F(ControllerTest, TheGlowFadesInAndThePanelLeavesInOneSecond)
{
    Frame();
    // One frame in, the glow is still fading in, below 0.8.
    EXPECT_LT(FPanel->GetMusicBackground()->GetTransparency(), 0.8f);
    ASSERT_TRUE(Until([&] { return FPanel->HasStopped(); }, [&] { Frame(); }));
    Frame();
    // Once everything has stopped, the glow rests at 1 and the keyboard at 0.8.
    EXPECT_FLOAT_EQ(FPanel->GetMusicBackground()->GetTransparency(), 1.f);
    EXPECT_FLOAT_EQ(FPanel->GetPianoComponent()->GetTransparency(), 0.8f);

    // The exit has not ended after one frame. Running it out leaves the glow at 0 and the keyboard
    // stopped.
    FPanel->StartUnloadAnimation();
    Frame();
    EXPECT_FALSE(FPanel->HasStopped());
    ASSERT_TRUE(Until([&] { return FPanel->HasStopped(); }, [&] { Frame(); }));
    EXPECT_FLOAT_EQ(FPanel->GetMusicBackground()->GetTransparency(), 0.f);
    EXPECT_TRUE(FPanel->GetPianoComponent()->HasStopped());
}

// A machine too slow to show a frame while either runs: one late frame ends
// the glow's fade and the keyboard's slide at once, and the slide's 0.8, passed
// on to the glow after the fade's last value, must not stay there.
TEST_F(ControllerTest, AFrameLateEnoughToEndBothTransitionsLeavesTheGlowWhereItsFadeEnds)
{
    Frame();
    // A jump of 1.1 s is longer than either transition, so the next frame finds both ended at
    // once.
    Advance(1100000);
    Frame();
    // The frame after the jump does not report a stop yet; the one after it does.
    EXPECT_FALSE(FPanel->HasStopped());
    Frame();
    EXPECT_TRUE(FPanel->HasStopped());
    EXPECT_FLOAT_EQ(FPanel->GetMusicBackground()->GetTransparency(), 1.f);
    EXPECT_FLOAT_EQ(FPanel->GetPianoComponent()->GetTransparency(), 0.8f);
    // The Sustain box ends at the keyboard's 0.8, while the glow must keep its own 1.
    EXPECT_FLOAT_EQ(FPanel->GetSustainRectangle()->GetTransparency(), 0.8f);
    // Another frame checks that the glow does not drift down to 0.8 afterwards.
    Frame();
    EXPECT_FLOAT_EQ(FPanel->GetMusicBackground()->GetTransparency(), 1.f);

    // Leaving in one late frame: everything at 0.
    FPanel->StartUnloadAnimation();
    // One frame starts the exit before the jump, so the late frame ends it.
    Frame();
    Advance(1100000);
    Frame();
    Frame();
    EXPECT_TRUE(FPanel->HasStopped());
    EXPECT_FLOAT_EQ(FPanel->GetMusicBackground()->GetTransparency(), 0.f);
    EXPECT_FLOAT_EQ(FPanel->GetPianoComponent()->GetTransparency(), 0.f);
}
} // namespace
