// The piano panel's programs and parts under a real context: every program
// links with each uniform it is given active, and the framebuffer shows the
// keyboard, a lit key, the glow over a struck key; the keyboard's slide,
// content and mouse play.
#include "PanelFixture.h"
#include "Reports.h"

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Music/MusicHelper.h"
#include "app/Sources/Render/PianoScreen/MusicBackgroundComponent.h"
#include "app/Sources/Render/PianoScreen/PianoKeyCircleEffects.h"
#include "app/Sources/Render/PianoScreen/PianoKeyboardLayout.h"
#include "app/Sources/Render/PianoScreen/PlayNoteSynchronisationItem.h"
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"
#include "app/Sources/Render/PianoScreen/UIPianoVAO.h"
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/ShaderProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using namespace Global;
using PianoScreenTest::PanelTest;
using PianoScreenTest::Report;
using PianoScreenTest::ReportsOf;

namespace
{
// Two label values. The colour checks compare drawn keys against PianoKeyboard::PressedColor for
// the same label and volume.
constexpr auto UserLabel = static_cast<Music::NoteLabel::Type>(0);
constexpr auto MelodyLabel = static_cast<Music::NoteLabel::Type>(1);

// Lists the names of a linked program's active uniforms. GL names an array after its first element
// with "[0]", hence "uNotesAll[0]" in the cases below. Names are cut to 127 characters by the
// buffer.
std::set<std::string> ActiveUniforms(unsigned int parProgram)
{
    GLint count = 0;
    glGetProgramiv(parProgram, GL_ACTIVE_UNIFORMS, &count);
    std::set<std::string> names;
    for (GLint i = 0; i < count; ++i)
    {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(parProgram, GLuint(i), sizeof(name), nullptr, &size, &type, name);
        names.insert(name);
    }
    return names;
}

// GL drops uniforms and attributes a shader never uses. So each case loads the program without
// reports, checks that it linked, finds every listed uniform still active, and finds each
// attribute at its fixed location.
TEST_F(PanelTest, ProgramsLinkWithEveryUniformAndAttributeTheyAreGivenActive)
{
    struct Case
    {
        char const* folder;
        char const* name;
        std::set<std::string> uniforms;
        std::vector<std::pair<char const*, int>> attributes;
    };
    std::vector<Case> const cases = {
        {"clavina",
         "piano",
         {"uFramePosition", "uFrameSize", "uTransparency", "uTime", "uNoteDurationInSec"},
         {{"position", 0}, {"blackPosition", 1}, {"color", 2}, {"pcolor", 3}}},
        {"clavina",
         "musicBackground",
         {"uNotesAll[0]", "uFrameSize", "uTransparency", "uTime", "uColor"},
         {{"bbox", 0}}},
        {"clavina",
         "circleEffects",
         {"uFramePosition", "uFrameSize", "uTransparency", "uTime", "uSpeed", "uAlphaSpeed"},
         {{"position", 0}, {"color", 1}, {"time", 2}, {"size", 3}}},
        {"common",
         "rectangle",
         {"uFramePosition", "uFrameSize", "uTransparency", "uBorderSize", "uBorderColor", "uSize"},
         {{"position", 0}, {"color", 1}, {"coords", 2}}},
        {"common", "simpletexture", {}, {}},
    };
    // "simpletexture" lists no uniforms or attributes, so for it only the load and the link are
    // checked.
    for (Case const& c : cases)
    {
        refptr<ShaderProgram> program;
        std::vector<Report> const reports =
            ReportsOf([&] { program = ShaderProgramManager::GetInstance()->LoadShaderProgram(c.folder, c.name); });
        EXPECT_TRUE(reports.empty()) << c.name << ": " << reports.front();
        GLint linked = GL_FALSE;
        glGetProgramiv(program->GetID(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << c.name;
        std::set<std::string> const active = ActiveUniforms(program->GetID());
        for (std::string const& uniform : c.uniforms)
            EXPECT_TRUE(active.count(uniform) == 1) << c.name << " lacks " << uniform;
        for (auto const& [attribute, location] : c.attributes)
            EXPECT_EQ(glGetAttribLocation(program->GetID(), attribute), location) << c.name << " " << attribute;
        // Each program is released before the next case loads.
        program = nullptr;
    }
}

// A keyboard at (300, 600) UI units, 1900 x 160: (188, 375) and 1188 x 100
// window pixels.
class KeyboardTest : public PanelTest
{
protected:
    // Window-pixel origin of the keyboard, and W, the width of one of its 52 white keys: 1188 / 52
    // ≈ 22.85 pixels.
    static constexpr float X0 = 188.f, Y0 = 375.f, W = 1188.f / 52.f;

    void SetUp() override
    {
        PanelTest::SetUp();
        UI::UIFrameProperties frame;
        frame.FAbsolutePosition = float2(300.f, 600.f);
        frame.FAbsoluteSize = float2(1900.f, 160.f);
        // The keyboard is added but not yet slid in; tests that need it in place call SlideIn.
        FPiano = TRACKED_NEW UI::UIPianoComponent(FUIManager.Get(), frame);
        FUIManager->AddComponent(UILayer::Content, FPiano.Get());
    }

    void TearDown() override
    {
        FPiano = nullptr;
        PanelTest::TearDown();
    }

    // Runs frames until the slide-in has ended.
    void SlideIn()
    {
        // After HasStopped holds, one more controller update applies the final values before the
        // test draws.
        ASSERT_TRUE(Until([&] { return FPiano->HasStopped(); },
                          [&] {
                              FUIManager->UpdateControllers();
                              DrawFrame();
                          }));
        FUIManager->UpdateControllers();
    }

    // Centre of a white key (lower part) or of a black key, in window pixels.
    static float2 KeyCentre(uint8_t parKey)
    {
        // A black key sits on the edge after its white neighbour, (white + 1) * W, 30 pixels down.
        // A white key is measured at its middle, (white + 0.5) * W, 85 pixels down in the
        // 100-pixel keyboard, below the black keys. For white position 2, x = X0 + 2.5 * 22.85 ≈
        // 245.1.
        float const white = float(Music::GetPosInWhiteKey(parKey));
        if (Music::IsBlackKey(parKey))
            return float2(X0 + (white + 1.f) * W, Y0 + 30.f);
        return float2(X0 + (white + 0.5f) * W, Y0 + 85.f);
    }

    scopedptr<UI::UIPianoComponent> FPiano;
};

TEST_F(KeyboardTest, DrawnInPlaceWithNotchesAndALitKey)
{
    SlideIn();
    EXPECT_FLOAT_EQ(FPiano->GetTransparency(), 0.8f);
    std::vector<unsigned char> const frame = DrawFrame();

    auto expectRgb = [&](float2 parPixel, int parR, int parG, int parB, char const* parWhat) {
        Rgb const rgb = At(frame, parPixel.x(), parPixel.y());
        EXPECT_NEAR(rgb.r, parR, 2) << parWhat;
        EXPECT_NEAR(rgb.g, parG, 2) << parWhat;
        EXPECT_NEAR(rgb.b, parB, 2) << parWhat;
    };
    // A white key at transparency 0.8 over black reads 255 * 0.8 = 204.
    for (uint8_t key : {0, 2, 39, 87})
        expectRgb(KeyCentre(key), 204, 204, 204, "white key at 0.8");
    // Black keys over cut notches: nothing of the white keys shows through.
    for (uint8_t key : {1, 40, 85})
        expectRgb(KeyCentre(key), 0, 0, 0, "black key");
    // Three pixels beyond either side, nothing is drawn.
    expectRgb(float2(X0 - 3.f, Y0 + 50.f), 0, 0, 0, "left of the keyboard");
    expectRgb(float2(X0 + 1188.f + 3.f, Y0 + 50.f), 0, 0, 0, "right of the keyboard");

    // Key 39 is white and key 40 black, so each is read where only its own colour shows.
    FPiano->PlayNote(39, 1.f, MelodyLabel);
    FPiano->PlayNote(40, 0.5f, UserLabel);
    std::vector<unsigned char> const lit = DrawFrame();
    // The melody colour scaled by the keyboard's 0.8 transparency, to 8-bit.
    ColorRGBf const melody = PianoKeyboard::PressedColor(39, 1.f, MelodyLabel);
    Rgb rgb = At(lit, KeyCentre(39).x(), Y0 + 50.f);
    EXPECT_NEAR(rgb.r, melody.r * 0.8f * 255.f, 2);
    EXPECT_NEAR(rgb.g, melody.g * 0.8f * 255.f, 2);
    EXPECT_NEAR(rgb.b, melody.b * 0.8f * 255.f, 2);
    rgb = At(lit, KeyCentre(40).x(), KeyCentre(40).y());
    EXPECT_NEAR(rgb.r, 25.f / 32.f * 0.8f * 255.f, 2);
    EXPECT_NEAR(rgb.g, 7.f / 32.f * 0.8f * 255.f, 2);

    // Once the key is stopped its green is back to the plain 204.
    FPiano->StopNote(39);
    rgb = At(DrawFrame(), KeyCentre(39).x(), Y0 + 50.f);
    EXPECT_NEAR(rgb.g, 204, 2);
}

TEST_F(KeyboardTest, SlidesUpIntoPlaceAndTellsTheCirclesItsBox)
{
    // The effects cover their whole parent. Once hooked to the keyboard, they learn its box from
    // it.
    scopedptr<UI::PianoKeyCircleEffects> effects;
    UI::UIFrameProperties frame;
    frame.FRelativeSize = float2(1.f, 1.f);
    effects = TRACKED_NEW UI::PianoKeyCircleEffects(frame, 200.f, 0.1f, 0);
    FPiano->SetPianoEffects(effects.Get());

    FUIManager->UpdateControllers();
    DrawFrame();
    // On the first frame the keyboard is still below its place, from 600 to 700 UI units down,
    // sliding up.
    float const firstY = FPiano->GetBBox().GetPosition().y();
    EXPECT_GT(firstY, 600.f);
    EXPECT_LE(firstY, 700.f);
    SlideIn();
    DrawFrame();
    EXPECT_FLOAT_EQ(FPiano->GetBBox().GetPosition().y(), 600.f);
    // At rest its buffers hold the pixel box 188, 375, 1188 x 100.
    BoundingBox const pixels = FPiano->GetVAO()->GetBBox();
    EXPECT_EQ(std::vector<float>(
                  {pixels.GetPosition().x(), pixels.GetPosition().y(), pixels.GetSize().x(), pixels.GetSize().y()}),
              (std::vector<float>{188.f, 375.f, 1188.f, 100.f}));
    // A repeated content update does not move it again.
    FPiano->ContentModified();
    DrawFrame();
    EXPECT_FLOAT_EQ(FPiano->GetBBox().GetPosition().y(), 600.f);

    effects->PlayNote(0, 1.f, UserLabel);
    ASSERT_EQ(effects->GetVAO()->GetArrays().GetCount(), 1u);
    // The circle for key 0 is centred half a white key in, 300 + 1900 / 104, at the keyboard's
    // top, y = 600.
    EXPECT_FLOAT_EQ(effects->GetVAO()->GetArrays().FPositions[0], 300.f + 1900.f / 104.f);
    EXPECT_FLOAT_EQ(effects->GetVAO()->GetArrays().FPositions[1], 600.f);
    // The effects are detached before the end of the test frees them, while the keyboard lives on
    // until TearDown.
    FPiano->SetPianoEffects(nullptr);

    // Leaving: 0.3 s still, then down and out.
    FPiano->StartUnloadAnimation();
    EXPECT_FALSE(FPiano->HasStopped());
    // The exit runs on updates alone, without drawing, and ends fully transparent.
    ASSERT_TRUE(Until([&] { return FPiano->HasStopped(); }, [&] { FUIManager->UpdateControllers(); }));
    FUIManager->UpdateControllers();
    EXPECT_FLOAT_EQ(FPiano->GetTransparency(), 0.f);
}

TEST_F(KeyboardTest, PressedColoursAreReportedOutOfRangeAndForgottenWithANewContext)
{
    UIPianoVAO const& vao = *FPiano->GetVAO();
    std::vector<Report> reports = ReportsOf([&] {
        FPiano->PlayNote(88, 0.5f, UserLabel);
        FPiano->StopNote(200);
        FPiano->PlayNote(3, 1.5f, UserLabel);
    });
    EXPECT_EQ(reports, (std::vector<Report>{{"Fatal", "parNoteId < 88", ""},
                                            {"Fatal", "parNoteId < 88", ""},
                                            {"Warning", "parVolume >= 0.f && parVolume <= 1.f", ""}}));
    EXPECT_GT(vao.GetPressedColor(3)[3], -1.f);
    EXPECT_GT(vao.GetPressedColor(3)[0], 0.f);

    // A second note on overwrites; a note off clears.
    FPiano->PlayNote(5, 1.f, MelodyLabel);
    float const first = vao.GetPressedColor(5)[3];
    FPiano->PlayNote(5, 0.5f, UserLabel);
    EXPECT_GE(vao.GetPressedColor(5)[3], first);
    EXPECT_FLOAT_EQ(vao.GetPressedColor(5)[1], 7.f / 16.f);
    FPiano->StopNote(5);
    EXPECT_EQ(vao.GetPressedColor(5), (std::array<float, 4>{0.f, 0.f, 0.f, 0.f}));

    // A new context (fullscreen switch): every key shows up again.
    VAOManager::GetInstance()->InitAll();
    EXPECT_EQ(vao.GetPressedColor(3), (std::array<float, 4>{0.f, 0.f, 0.f, 0.f}));
}

// ---- mouse play ------------------------------------------------------------------

class TestUpdater : public AUpdater
{
protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

// Records what the instrument tells its panel.
class NoticeRecorder : public IPianoPanel
{
public:
    // Each notice becomes one string, so whole sequences compare at once. The volume prints in
    // ostream's default form, so 0.5 reads "0.5"; the label prints as a number.
    void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parLabel) override
    {
        std::ostringstream call;
        call << "play " << int(parNoteId) << " " << parVolume << " " << int(parLabel);
        FCalls.push_back(call.str());
    }
    void StopNote(uint8_t parNoteId) override { FCalls.push_back("stop " + std::to_string(parNoteId)); }
    void SetSustain(bool parSustain) override { FCalls.push_back("sustain " + std::to_string(parSustain)); }

    std::vector<std::string> FCalls;
};

// The keyboard with an instrument that has no samples: the notes reach it
// and come back as its notices.
class MouseTest : public KeyboardTest
{
protected:
    // The recorder stands in as the instrument's panel. The keyboard is given the instrument only
    // inside each test, so a test can run without it first.
    void SetUp() override
    {
        KeyboardTest::SetUp();
        FUpdater = TRACKED_NEW TestUpdater();
        FClavina = TRACKED_NEW Clavina(FUpdater.Get());
        FRecorder = TRACKED_NEW NoticeRecorder();
        FClavina->SetPianoController(FRecorder.Get());
        SlideIn();
        DrawFrame();
    }

    void TearDown() override
    {
        // Detaching may post a note off, so an update pass delivers it. Then the recorder is
        // unhooked and the render queue drained before CleanUp.
        FPiano->SetClavina(nullptr);
        RunUpdatePass();
        FClavina->SetPianoController(nullptr);
        RunRenderPass();
        FClavina->CleanUp();
        FClavina = nullptr;
        FRecorder = nullptr;
        FUpdater = nullptr;
        KeyboardTest::TearDown();
    }

    // Centre of a key in UI units.
    static float2 UIKey(uint8_t parKey)
    {
        float2 const pixel = KeyCentre(parKey);
        // Window pixels back to UI units through the fixture's pixel ratio of 0.625.
        return float2(pixel.x() / 0.625f, pixel.y() / 0.625f);
    }

    // The notices that the instrument sent back for the posted mouse notes.
    std::vector<std::string> Notices()
    {
        // The update pass hands the posted mouse notes to the instrument, which posts its notices
        // to the render queue. Clearing just before the render pass returns only this batch.
        RunUpdatePass();
        FRecorder->FCalls.clear();
        RunRenderPass();
        return FRecorder->FCalls;
    }

    void Press(float2 parAt, int parButton = 0) { Input().MouseButtonEvent(parAt, parButton, 1); }
    void Release(float2 parAt, int parButton = 0) { Input().MouseButtonEvent(parAt, parButton, 0); }
    void Move(float2 parFrom, float2 parTo) { Input().CursorMoveEvent(parFrom, parTo); }
    static InputManager& Input() { return *InputManager::GetInstance(); }

    scopedptr<TestUpdater> FUpdater;
    scopedptr<Clavina> FClavina;
    scopedptr<NoticeRecorder> FRecorder;
};

TEST_F(MouseTest, PressDragAndReleasePlayAndStopTheKeysUnderTheMouse)
{
    FPiano->SetClavina(FClavina.Get());
    Press(UIKey(39));
    Move(UIKey(39), UIKey(40));
    Move(UIKey(40), UIKey(41));
    // Each move onto a new key stops the old note before playing the new one. The release stops
    // the held 41 even though it lands on key 60. Mouse notes play at volume 0.5 with label 0.
    Release(UIKey(60));
    EXPECT_EQ(Notices(), (std::vector<std::string>{"play 39 0.5 0", "stop 39", "play 40 0.5 0", "stop 40",
                                                   "play 41 0.5 0", "stop 41"}));
    EXPECT_EQ(FPiano->GetMouseNote(), PianoKeyboard::NoKey);

    // Off the keyboard and back, button held.
    Press(UIKey(39));
    // Leaving the keyboard stops the note; coming back with the button held plays the new key.
    Move(UIKey(39), float2(100.f, 100.f));
    Move(float2(100.f, 100.f), UIKey(42));
    Release(UIKey(42));
    EXPECT_EQ(Notices(), (std::vector<std::string>{"play 39 0.5 0", "stop 39", "play 42 0.5 0", "stop 42"}));
}

TEST_F(MouseTest, OtherButtonsPointsOutsideAndAMissingInstrumentPlayNothing)
{
    // Before the keyboard has an instrument, a press and release play nothing.
    Press(UIKey(39));
    Release(UIKey(39));
    FPiano->SetClavina(FClavina.Get());
    // Buttons 1 and 2 play nothing, nor does a press outside the keyboard.
    Press(UIKey(39), 1);
    Press(UIKey(39), 2);
    Press(float2(10.f, 10.f));
    Move(float2(10.f, 10.f), UIKey(39)); // no key held: moving plays nothing
    Release(UIKey(39));
    EXPECT_EQ(Notices(), std::vector<std::string>{});

    // During the exit the mouse is off.
    FPiano->StartUnloadAnimation();
    Press(UIKey(39));
    EXPECT_EQ(Notices(), std::vector<std::string>{});
}

TEST_F(MouseTest, ASecondPressAndDetachingStopTheHeldNote)
{
    FPiano->SetClavina(FClavina.Get());
    Press(UIKey(39));
    // A second press without a release stops the held note before playing the new key.
    Press(UIKey(44));
    EXPECT_EQ(Notices(), (std::vector<std::string>{"play 39 0.5 0", "stop 39", "play 44 0.5 0"}));

    // Detaching the instrument stops the held key, so the later release has nothing left to stop.
    FPiano->SetClavina(nullptr);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"stop 44"}));
    Release(UIKey(44));
    EXPECT_EQ(Notices(), std::vector<std::string>{});
}

TEST_F(MouseTest, TheWorkItemReportsAMissingInstrumentAndNoKey)
{
    std::vector<Report> reports = ReportsOf([&] {
        // With no instrument, a single pass raises two Fatal reports. Key 255 gives the item's own
        // Error and then the Fatal range check, and nothing reaches the recorder.
        ISynchronisationItem::Post(TRACKED_NEW UI::PlayNoteSynchronisationItem(nullptr, 3, 0.5f, UserLabel));
        RunUpdatePass();
    });
    EXPECT_EQ(reports,
              (std::vector<Report>{{"Fatal", "FClavina != nullptr", ""}, {"Fatal", "FClavina != nullptr", ""}}));
    reports = ReportsOf([&] {
        ISynchronisationItem::Post(TRACKED_NEW UI::PlayNoteSynchronisationItem(FClavina.Get(), 255, 0.5f, UserLabel));
        RunUpdatePass();
    });
    EXPECT_EQ(reports,
              (std::vector<Report>{{"Error", "FNoteID != static_cast<u8>(-1)", ""}, {"Fatal", "parNoteId < 88", ""}}));
    EXPECT_EQ(Notices(), std::vector<std::string>{});
}

// ---- the glow --------------------------------------------------------------------

TEST_F(PanelTest, TheGlowIsBrighterOverAStruckKey)
{
    UI::UIFrameProperties frame;
    frame.FAbsolutePosition = float2(300.f, 600.f);
    frame.FAbsoluteSize = float2(1900.f, 160.f);
    scopedptr<UI::MusicBackgroundComponent> glow;
    std::vector<Report> const reports =
        ReportsOf([&] { glow = TRACKED_NEW UI::MusicBackgroundComponent(frame, ColorRGBAf(0x0000FF1Au)); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    FUIManager->AddComponent(UILayer::Content, glow.Get());

    // Points 90 pixels into the box: one the test takes as over key 40, and one at 90% of the
    // width. Only the blue channel is compared.
    float const y = 375.f + 90.f;
    float const struckX = 188.f + 1188.f * (150.f - 10.f) / 304.5f;
    float const silentX = 188.f + 1188.f * 0.9f;
    std::vector<unsigned char> frameBefore = DrawFrame();
    // Before any note, both points glow the same, and not black.
    EXPECT_EQ(At(frameBefore, struckX, y).b, At(frameBefore, silentX, y).b);
    EXPECT_GT(At(frameBefore, struckX, y).b, 0);

    glow->PlayNote(40, 1.f, UserLabel);
    std::vector<unsigned char> const frameAfter = DrawFrame();
    // After key 40 is struck, its point is more than 40 brighter. At x = 100, left of the box's
    // 188, nothing is drawn.
    EXPECT_GT(At(frameAfter, struckX, y).b, At(frameAfter, silentX, y).b + 40);
    EXPECT_EQ(At(frameAfter, 100.f, y).b, 0); // nothing outside the box
}
// ---- the circles, shown (the panel keeps them hidden) --------------------------------

TEST_F(PanelTest, ShownCirclesAreDrawnOverTheirKeysWithoutReports)
{
    UI::UIFrameProperties frame;
    frame.FAbsolutePosition = float2(0.f, 0.f);
    frame.FRelativeSize = float2(1.f, 1.f);
    // The circles get their own clock, read from now, and the keyboard's box directly, so no
    // keyboard is needed.
    scopedptr<UI::PianoKeyCircleEffects> effects = TRACKED_NEW UI::PianoKeyCircleEffects(frame, 200.f, 0.1f, 0);
    uint64_t now = 0;
    effects->SetClock([&now] { return now; });
    effects->SetPianoBBox(BoundingBox(float2(300.f, 600.f), float2(1900.f, 160.f)));
    FUIManager->AddComponent(UILayer::Back, effects.Get());
    effects->PlayNote(0, 1.f, UserLabel); // red, centred at x = 300 + W / 2

    std::vector<unsigned char> picture;
    std::vector<Report> const reports = ReportsOf([&] { picture = DrawFrame(); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    // The circle's centre in window pixels: its UI position times 0.625.
    float const x = (300.f + 1900.f / 104.f) * 0.625f, y = 600.f * 0.625f;
    Rgb const centre = At(picture, x, y);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 30);
    // Sixty pixels to the right lies outside the circle.
    EXPECT_EQ(At(picture, x + 60.f, y).r, 0);

    // Released and 5 s later: dropped at the next clean.
    now = 1000;
    effects->StopNote(0);
    // The stop comes at 1000 and the clean 5000001 later, just past the 5 s the comment above
    // gives. The list is then empty, and nothing is drawn there.
    now = 1000 + 5000001;
    effects->CleanNoteList();
    EXPECT_TRUE(effects->GetNoteList().empty());
    EXPECT_EQ(At(DrawFrame(), x, y).r, 0);
}
} // namespace
