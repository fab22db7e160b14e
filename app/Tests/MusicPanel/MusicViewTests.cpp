// The music view: its vertex data for fixture pieces, its offset, zoom and
// stop, how often it rebuilds, and what it draws into a framebuffer.
#include "MusicViewFixture.h"

#include "app/Sources/Music/MusicHelper.h"
#include "app/Sources/Render/PianoScreen/UIMusicComponent.h"
#include "app/Sources/Render/PianoScreen/UIMusicVAO.h"
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MusicPanelTests
{
namespace
{
    using Lines = UIMusicVAO::Lines;

    // Corner, size, fill and edge colours of rectangle parIndex.
    struct Rect
    {
        float x, y, w, h;
        float fill[4];
        float edge[4];
    };

    Rect At(Lines const& parLines, std::size_t parIndex)
    {
        Rect rect{};
        rect.x = parLines.FPositions[parIndex * 4 + 0];
        rect.y = parLines.FPositions[parIndex * 4 + 1];
        rect.w = parLines.FPositions[parIndex * 4 + 2];
        rect.h = parLines.FPositions[parIndex * 4 + 3];
        for (int i = 0; i < 4; ++i)
        {
            rect.fill[i] = parLines.FColors[parIndex * 8 + i];
            rect.edge[i] = parLines.FColors[parIndex * 8 + 4 + i];
        }
        return rect;
    }

    void ExpectSequentialIndices(Lines const& parLines)
    {
        for (std::size_t i = 0; i < parLines.FIndices.size(); ++i)
            EXPECT_EQ(parLines.FIndices[i], i);
    }

    UI::UIFrameProperties Frame(float parX, float parY, float parWidth, float parHeight)
    {
        UI::UIFrameProperties frame;
        frame.FAbsolutePosition = float2(parX, parY);
        frame.FAbsoluteSize = float2(parWidth, parHeight);
        return frame;
    }

    // Places, updates and draws a component as one frame of the UI would.
    void DrawFrame(UI::UIComponent& parComponent, BoundingBox const& parMainBox)
    {
        UI::UIRenderContext const context{&parMainBox};
        parComponent.OnDraw(context);
    }

    void Scroll(UI::UIMusicComponent& parView, float2 parPosition, float parVertical, float parHorizontal = 0.0f)
    {
        ScrollEvent event{parPosition, float2(parHorizontal, parVertical), false};
        parView.OnScrollEvent(event);
        EXPECT_FALSE(event.consumed);
    }
} // namespace

// ---- vertex data, without OpenGL --------------------------------------------

struct ColumnCase
{
    unsigned char key;
    float x;
    float width;
};

class NoteColumns : public testing::TestWithParam<ColumnCase>
{
};

// A 1600-pixel view has white columns of 30.77 pixels; black keys start
// two thirds into the white column on their left and are two thirds wide.
TEST_P(NoteColumns, ColumnOfEachKeyAt1600Pixels)
{
    ColumnCase const c = GetParam();
    Lines lines;
    UIMusicVAO::BuildNotes({State(0.0f, {Note(c.key, 1.0f, Music::NoteLabel::Melody)})}, Box(10, 0, 1600, 600), 6.0f,
                           lines);
    ASSERT_EQ(lines.FIndices.size(), 2u);
    Rect const rect = At(lines, 0);
    EXPECT_EQ(rect.x, 10.0f + c.x);
    EXPECT_EQ(rect.w, c.width);
}

INSTANTIATE_TEST_SUITE_P(MusicView, NoteColumns,
                         testing::Values(ColumnCase{0, 0, 30}, ColumnCase{1, 21, 20}, ColumnCase{2, 31, 30},
                                         ColumnCase{4, 82, 20}, ColumnCase{86, 1538, 30}, ColumnCase{87, 1569, 30}));

// H = 600 and S = 6 s: a note at 3 s lasting 0.5 s is 50 pixels high with
// its bottom edge 300 pixels above the view's bottom edge.
TEST(MusicViewData, NoteRowsFollowTimeAndDuration)
{
    Lines lines;
    UIMusicVAO::BuildNotes({State(3.0f, {Note(0, 0.5f, Music::NoteLabel::Bass)})}, Box(0, 40, 1600, 600), 6.0f, lines);
    Rect const rect = At(lines, 0);
    EXPECT_EQ(rect.y, 40.0f + 250.0f);
    EXPECT_EQ(rect.h, 50.0f);
}

// The note's alpha grows with its volume from 0.125; the edge is black at
// the same alpha; states and notes keep their order.
TEST(MusicViewData, NoteColoursAndAlpha)
{
    Lines lines;
    UIMusicVAO::BuildNotes(
        {State(0.0f, {Note(0, 1, Music::NoteLabel::Default, 0.0f), Note(3, 1, Music::NoteLabel::Melody, 0.5f)}),
         State(1.0f, {Note(5, 1, Music::NoteLabel::SubMelody, 1.0f)})},
        Box(0, 0, 1600, 600), 6.0f, lines);
    ASSERT_EQ(lines.FIndices.size(), 6u);
    ExpectSequentialIndices(lines);
    float const alphas[3] = {0.125f, 0.5625f, 1.0f};
    Music::NoteLabel::Type const labels[3] = {Music::NoteLabel::Default, Music::NoteLabel::Melody,
                                              Music::NoteLabel::SubMelody};
    for (std::size_t i = 0; i < 3; ++i)
    {
        Rect const rect = At(lines, i);
        ColorRGBf const rgb = Color::HSLtoRGB(Music::GetColorFromLabel(labels[i]));
        EXPECT_EQ(rect.fill[0], rgb.r);
        EXPECT_EQ(rect.fill[1], rgb.g);
        EXPECT_EQ(rect.fill[2], rgb.b);
        EXPECT_EQ(rect.fill[3], alphas[i]);
        EXPECT_EQ(rect.edge[0], 0.0f);
        EXPECT_EQ(rect.edge[1], 0.0f);
        EXPECT_EQ(rect.edge[2], 0.0f);
        EXPECT_EQ(rect.edge[3], alphas[i]);
    }
    EXPECT_EQ(At(lines, 2).y, 600.0f - 100.0f - 100.0f);
}

// 10.2 s at 72 bpm: 13 beats, stripes alternating from 0x8888FF44 and a bar
// line under beats 0, 4, 8 and 12: 34 indices.
TEST(MusicViewData, BeatStripesAndBarLines)
{
    Lines lines;
    float const height = 600.0f;
    float const seconds = 6.0f * 60.0f / 72.0f; // 6 beats in view
    UIMusicVAO::BuildBeats(10.2f, 72, Box(5, 20, 1600, height), seconds, lines);
    ASSERT_EQ(lines.FIndices.size(), 34u);
    ExpectSequentialIndices(lines);

    float const beat = height / ((seconds / 60.0f) * 72.0f);
    ColorRGBAf const even(0x8888FF44u);
    ColorRGBAf const odd(0x5555FF44u);
    std::size_t rectangle = 0;
    for (unsigned int i = 0; i < 13; ++i)
    {
        Rect const stripe = At(lines, rectangle++);
        ColorRGBAf const& color = (i % 2 == 0) ? even : odd;
        EXPECT_EQ(stripe.x, 5.0f);
        EXPECT_FLOAT_EQ(stripe.y, 20.0f + height - float(i) * beat - beat) << "beat " << i;
        EXPECT_EQ(stripe.w, 1600.0f);
        EXPECT_FLOAT_EQ(stripe.h, beat);
        EXPECT_EQ(stripe.fill[0], color.r);
        EXPECT_EQ(stripe.fill[2], color.b);
        EXPECT_EQ(stripe.fill[3], color.a);
        EXPECT_EQ(stripe.edge[3], 0.0f);
        if (i % 4 == 0)
        {
            Rect const bar = At(lines, rectangle++);
            EXPECT_FLOAT_EQ(bar.y, 20.0f + height - float(i) * beat) << "bar at beat " << i;
            EXPECT_EQ(bar.h, 1.0f);
            EXPECT_EQ(bar.w, 1600.0f);
            EXPECT_EQ(bar.fill[3], 0.5f);
            EXPECT_EQ(bar.fill[0], 0.0f);
        }
    }
}

// No tempo yet, no piece, or a duration that is not a number: no stripes.
TEST(MusicViewData, NoStripesWithoutTempoOrDuration)
{
    Lines lines;
    UIMusicVAO::BuildBeats(10.2f, 0, Box(0, 0, 1600, 600), 6.0f, lines);
    EXPECT_TRUE(lines.FIndices.empty());
    UIMusicVAO::BuildBeats(0.0f, 72, Box(0, 0, 1600, 600), 6.0f, lines);
    EXPECT_TRUE(lines.FIndices.empty());
    UIMusicVAO::BuildBeats(std::numeric_limits<float>::quiet_NaN(), 72, Box(0, 0, 1600, 600), 6.0f, lines);
    EXPECT_TRUE(lines.FIndices.empty());
    UIMusicVAO::BuildBeats(-3.0f, 72, Box(0, 0, 1600, 600), 6.0f, lines);
    EXPECT_TRUE(lines.FIndices.empty());
}

// ---- the component -----------------------------------------------------------

// The offset brings a note's bottom edge to the view's bottom edge at its
// start time; the stop moves the piece two view heights up.
TEST_F(MusicViewTest, VerticalOffsetAndStop)
{
    UI::UIMusicComponent view(Frame(0, 0, 1600, 600), 6.0f);
    EXPECT_EQ(view.VerticalOffset(600.0f), 0.0f);
    view.SetTimer(3.0f);
    EXPECT_EQ(view.VerticalOffset(600.0f), 300.0f);
    view.SetTimer(-2.5f);
    EXPECT_EQ(view.VerticalOffset(600.0f), -250.0f);

    view.SetTempo(120);
    view.SetTimer(3.0f);
    EXPECT_EQ(view.VerticalOffset(600.0f), 600.0f); // 6 beats at 120 bpm: 3 s per view

    view.SetTempo(60);
    view.StopMusic();
    EXPECT_EQ(view.GetTimer(), -12.0f);
    EXPECT_EQ(view.VerticalOffset(600.0f), -1200.0f);
}

// From 6 beats, 28 wheel steps up reach the largest size (about 86.5) and
// 34 steps down the smallest (about 0.23); further steps change nothing.
TEST_F(MusicViewTest, WheelZoomLimits)
{
    UI::UIMusicComponent view(Frame(0, 0, 1600, 600), 6.0f);
    BoundingBox const main = Box(0, 0, 1600, 900);
    DrawFrame(view, main);
    float2 const inside(800.0f, 300.0f);

    float expected = 6.0f;
    for (int i = 0; i < 28; ++i)
    {
        Scroll(view, inside, 1.0f);
        expected *= 1.1f;
    }
    EXPECT_FLOAT_EQ(view.GetSizeInBeats(), expected);
    EXPECT_NEAR(view.GetSizeInBeats(), 86.52f, 0.01f);
    Scroll(view, inside, 3.0f);
    EXPECT_FLOAT_EQ(view.GetSizeInBeats(), expected);

    // Back to 6, then down.
    for (int i = 0; i < 28; ++i)
        Scroll(view, inside, -0.5f);
    EXPECT_NEAR(view.GetSizeInBeats(), 6.0f, 1e-4f);
    expected = view.GetSizeInBeats();
    for (int i = 0; i < 34; ++i)
    {
        Scroll(view, inside, -1.0f);
        expected /= 1.1f;
    }
    EXPECT_FLOAT_EQ(view.GetSizeInBeats(), expected);
    EXPECT_NEAR(view.GetSizeInBeats(), 0.2349f, 0.001f);
    Scroll(view, inside, -1.0f);
    EXPECT_FLOAT_EQ(view.GetSizeInBeats(), expected);
}

// Outside the view, or with a horizontal scroll only, the wheel does nothing;
// on the edge it zooms. Hidden, the view still zooms.
TEST_F(MusicViewTest, WheelOnlyOverTheView)
{
    UI::UIMusicComponent view(Frame(100, 100, 400, 300), 6.0f);
    DrawFrame(view, Box(0, 0, 1600, 900));
    Scroll(view, float2(99.0f, 200.0f), 1.0f);
    Scroll(view, float2(300.0f, 401.0f), 1.0f);
    Scroll(view, float2(300.0f, 200.0f), 0.0f, 1.0f);
    EXPECT_EQ(view.GetSizeInBeats(), 6.0f);
    view.HideFromUI();
    Scroll(view, float2(500.0f, 400.0f), 1.0f);
    EXPECT_FLOAT_EQ(view.GetSizeInBeats(), 6.0f * 1.1f);
}

TEST_F(MusicViewTest, SizeNotAboveZeroIsReported)
{
    UI::UIMusicComponent view(Frame(0, 0, 100, 100), 6.0f);
    auto const reports = DrawingTests::Summary(DrawingTests::CaptureReports([&] { view.SetSizeInBeats(0.0f); }));
    EXPECT_EQ(reports, std::vector<std::string>{"Error parSizeInBeats > 0"});
    auto const creation = DrawingTests::Summary(
        DrawingTests::CaptureReports([&] { UI::UIMusicComponent other(Frame(0, 0, 100, 100), -1.0f); }));
    EXPECT_EQ(creation, std::vector<std::string>{"Error FSizeInBeats > 0"});
}

// A sibling that slides every frame, as the progress bar and the keyboard
// do while they fade in: it places its father's children again.
class Slider : public UI::UIComponent
{
public:
    explicit Slider(UI::UIFrameProperties const& parFrame)
        : UIComponent(parFrame)
    {
    }
    void Slide()
    {
        if (GetFather() != nullptr)
            GetFather()->InvalidatePosition();
        InvalidatePosition();
    }

protected:
    void VirtualOnDraw(UI::UIRenderContext const&) override {}
};

// One rebuild per content change (piece, tempo, zoom, resize), none for the
// frames of a playing piece while its neighbours slide.
TEST_F(MusicViewTest, RebuildsOncePerContentChange)
{
    UI::UIContainer panel(Frame(0, 0, 2560, 1440));
    UI::UIMusicComponent view(Frame(0, 0, 2560, 800), 6.0f);
    UI::UIFrameProperties below = Frame(0, 800, 2560, 300);
    Slider keyboard(below);
    panel.AddComponent_AssertNotContained(&view);
    panel.AddComponent_AssertNotContained(&keyboard);
    BoundingBox const main = Box(0, 0, 2560, 1440);

    DrawFrame(panel, main);
    unsigned int const first = view.GetVAO()->GetRebuildCount();
    EXPECT_EQ(first, 1u);

    std::vector<Music::PlayerState> piece;
    for (int i = 0; i < 200; ++i)
        piece.push_back(
            State(float(i) * 0.25f, {Note(static_cast<unsigned char>(i % 88), 0.5f, Music::NoteLabel::Melody)}));
    view.SetMusic(piece);
    view.SetTempo(90);
    DrawFrame(panel, main);
    EXPECT_EQ(view.GetVAO()->GetRebuildCount(), first + 1);
    EXPECT_EQ(view.GetVAO()->GetNotesIndexNb(), 400u);

    for (int frame = 0; frame < 100; ++frame)
    {
        view.SetTimer(-2.0f + float(frame) * 0.0166f);
        keyboard.Slide();
        view.SetTransparency(float(frame) / 100.0f);
        DrawFrame(panel, main);
    }
    EXPECT_EQ(view.GetVAO()->GetRebuildCount(), first + 1);

    ScrollEvent wheel{float2(100.0f, 100.0f), float2(0.0f, 1.0f), false};
    view.OnScrollEvent(wheel);
    DrawFrame(panel, main);
    DrawFrame(panel, main);
    EXPECT_EQ(view.GetVAO()->GetRebuildCount(), first + 2);

    UI::UIFrameProperties smaller = Frame(0, 0, 2560, 700);
    view.SetFrameProperties(smaller);
    DrawFrame(panel, main);
    DrawFrame(panel, main);
    EXPECT_EQ(view.GetVAO()->GetRebuildCount(), first + 3);
}

// ---- drawn, read back ---------------------------------------------------------

namespace
{
    constexpr int Width = 520;
    constexpr int Height = 160;
    // The view: rows 30 to 129, 4 beats at 60 bpm in 100 pixels (25 per second).
    constexpr float ViewTop = 30.0f;
    constexpr float ViewHeight = 100.0f;

    struct Rgba
    {
        int r, g, b, a;
    };

    Rgba PixelAt(std::vector<unsigned char> const& parPicture, int parX, int parY)
    {
        std::size_t const at = (std::size_t(parY) * Width + parX) * 4;
        return {parPicture[at], parPicture[at + 1], parPicture[at + 2], parPicture[at + 3]};
    }

    void ExpectNoteColour(std::vector<unsigned char> const& parPicture, int parX, int parY,
                          Music::NoteLabel::Type parLabel)
    {
        ColorRGBf const rgb = Color::HSLtoRGB(Music::GetColorFromLabel(parLabel));
        Rgba const pixel = PixelAt(parPicture, parX, parY);
        EXPECT_NEAR(pixel.r, rgb.r * 255.0f, 1.0f) << "at " << parX << ", " << parY;
        EXPECT_NEAR(pixel.g, rgb.g * 255.0f, 1.0f) << "at " << parX << ", " << parY;
        EXPECT_NEAR(pixel.b, rgb.b * 255.0f, 1.0f) << "at " << parX << ", " << parY;
        EXPECT_EQ(pixel.a, 255) << "at " << parX << ", " << parY;
    }

    bool IsEmpty(Rgba parPixel)
    {
        return parPixel.r == 0 && parPixel.g == 0 && parPixel.b == 0 && parPixel.a == 0;
    }

    std::vector<unsigned char> Draw(UI::UIMusicComponent& parView)
    {
        DrawingTests::Target target(Width, Height);
        EXPECT_TRUE(target.IsComplete());
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawFrame(parView, Box(0, 0, Width, Height));
        std::vector<unsigned char> picture = target.ReadTopDown();
        glDisable(GL_BLEND);
        return picture;
    }
} // namespace

// Columns of 10 pixels. Notes: key 0 (melody) from 0 s, key 1 (bass) from
// 1 s, key 87 (sub-melody) from 2 s, each 1 s long; key 24 from 3.5 s runs
// out of the view's top.
TEST_F(MusicViewTest, DrawsNotesStripesAndClipsToItsBox)
{
    UI::UIMusicComponent view(Frame(0, ViewTop, Width, ViewHeight), 4.0f);
    std::vector<Music::PlayerState> const piece = {State(0.0f, {Note(0, 1.0f, Music::NoteLabel::Melody)}),
                                                   State(1.0f, {Note(1, 1.0f, Music::NoteLabel::Bass)}),
                                                   State(2.0f, {Note(87, 1.0f, Music::NoteLabel::SubMelody)}),
                                                   State(3.5f, {Note(24, 1.0f, Music::NoteLabel::Melody)})};
    view.SetMusic(piece);
    view.SetTempo(60);

    std::vector<unsigned char> picture;
    auto const reports = DrawingTests::CaptureReports([&] { picture = Draw(view); });
    EXPECT_TRUE(reports.empty()) << DrawingTests::Summary(reports).front();

    // Key 0: columns 0 to 8, rows 105 to 129; key 1: columns 7 to 12, rows
    // 80 to 104; key 87: columns 510 to 518, rows 55 to 79.
    ExpectNoteColour(picture, 4, 118, Music::NoteLabel::Melody);
    ExpectNoteColour(picture, 9, 92, Music::NoteLabel::Bass);
    ExpectNoteColour(picture, 514, 67, Music::NoteLabel::SubMelody);
    // The gap right of key 0's column and the neighbouring column stay stripes.
    EXPECT_NE(PixelAt(picture, 4, 92).g, 255);
    // Key 24 (white index 14, columns 140 to 148) from row 17: clipped above row 30.
    ExpectNoteColour(picture, 144, 35, Music::NoteLabel::Melody);
    EXPECT_TRUE(IsEmpty(PixelAt(picture, 144, 25)));
    EXPECT_TRUE(IsEmpty(PixelAt(picture, 144, 29)));

    // Stripes: beat 0 rows 105 to 129, beat 1 rows 80 to 104, alternating.
    Rgba const beat0 = PixelAt(picture, 300, 118);
    Rgba const beat1 = PixelAt(picture, 300, 92);
    Rgba const beat2 = PixelAt(picture, 300, 67);
    EXPECT_GT(beat0.b, beat0.r);
    EXPECT_GT(beat0.r, beat1.r);
    EXPECT_EQ(beat0.r, beat2.r);
    EXPECT_EQ(beat0.b, beat1.b);
    // Nothing above or below the view.
    for (int x : {0, 4, 144, 300, 514})
    {
        EXPECT_TRUE(IsEmpty(PixelAt(picture, x, 10))) << x;
        EXPECT_TRUE(IsEmpty(PixelAt(picture, x, 130))) << x;
        EXPECT_TRUE(IsEmpty(PixelAt(picture, x, 150))) << x;
    }

    // One second later everything is 25 pixels lower: key 0 has left the view.
    view.SetTimer(1.0f);
    picture = Draw(view);
    EXPECT_NE(PixelAt(picture, 4, 118).g, 255);
    ExpectNoteColour(picture, 9, 118, Music::NoteLabel::Bass);
    EXPECT_TRUE(IsEmpty(PixelAt(picture, 4, 135)));

    // Stopped: no note and no stripe inside the view.
    view.StopMusic();
    picture = Draw(view);
    for (int y = 0; y < Height; ++y)
        for (int x : {4, 9, 144, 300, 514})
            ASSERT_TRUE(IsEmpty(PixelAt(picture, x, y))) << x << ", " << y;
}
} // namespace MusicPanelTests
