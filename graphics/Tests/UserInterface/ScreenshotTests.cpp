// Screenshots of small screens drawn through the UI manager's layers, checked
// by region: a hint box over a button, and a text entry with a typed text and
// its caret. The pictures of the last run are written to the build folder's
// test-artifacts (binary PPM).
#include "UIFixture.h"

#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIHintManager.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "graphics/Sources/UserInterface/UITextEntry.h"

namespace UITests
{
namespace
{
    class NoCall : public UIButtonListener
    {
    protected:
        void VirtualOnCall(int) override {}
    };

    // Pixels of the picture inside a box (in pixels) that pass a test.
    template <typename Test>
    int Count(UITest::Picture const& parPicture, BoundingBox const& parBox, Test&& parTest)
    {
        int count = 0;
        int const left = static_cast<int>(parBox.GetPosition().x());
        int const top = static_cast<int>(parBox.GetPosition().y());
        int const right = left + static_cast<int>(parBox.GetSize().x());
        int const bottom = top + static_cast<int>(parBox.GetSize().y());
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += parTest(parPicture.At(x, y)) ? 1 : 0;
        return count;
    }
} // namespace

class ScreenshotTest : public UITest
{
protected:
    ScreenshotTest() { FInputLayers = 3; }
};

TEST_F(ScreenshotTest, AHintBoxOverAButton)
{
    FUIManager->InitHintManager(1);
    UIHintManager& hints = *FUIManager->GetHintManager();
    hints.InitComponent(HintStyle::Default, 4);
    NoCall listener;
    refptr<ColorButtonFeedback<UIRectangle> const> feedback(TRACKED_NEW ColorButtonFeedback<UIRectangle>(
        ColorRGBAf(0x203040FFu), ColorRGBAf(0x406080FFu), ColorRGBAf(0x102030FFu)));
    {
        UIGenericButton<UIRectangle> button(Absolute(F(20.f, 50.f), F(40.f, 20.f)), FWindow.Get(), 0, 1, &listener,
                                            feedback.Get());
        UIFrameProperties face;
        face.FRelativeSize = F(1.f, 1.f);
        button.SetComponent(TRACKED_NEW UIRectangle(face, ColorRGBAf()));
        FUIManager->AddComponent(2, &button);
        HintProperties properties;
        properties.text = L"Play";
        properties.anchor = F(0.f, 1.f);
        properties.style = HintStyle::Default;
        UIHintHandler hint(&hints, &button, properties);

        Frame();
        CursorTo(F(50.f, 55.f));
        Advance(0.25);
        Frame();
        Advance(0.2);
        Frame();
        Picture picture;
        auto const reports = CaptureReports([&] { picture = DrawPicture(); });
        EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
        SaveArtefact(picture, "hint_over_button");

        UIComponent const& box = *hints.GetHintComponent(HintStyle::Default);
        ASSERT_TRUE(box.IsActivated());
        BoundingBox const pixels = box.GetBBox().PixelCoords();
        int const left = static_cast<int>(pixels.GetPosition().x());
        int const top = static_cast<int>(pixels.GetPosition().y());
        EXPECT_EQ(left, 50);
        EXPECT_EQ(top + static_cast<int>(pixels.GetSize().y()), 55);
        // Black border, white fill at alpha 0x88 over the empty background.
        EXPECT_EQ(picture.Pixel(left, top), "0 0 0 255");
        EXPECT_EQ(picture.Pixel(left + 2, top + 2), "136 136 136 73");
        // Dark text inside the margins.
        BoundingBox const inside(F(left + 5.f, top + 5.f), F(pixels.GetSize().x() - 10.f, pixels.GetSize().y() - 10.f));
        EXPECT_GT(Count(picture, inside, [](unsigned char const* p) { return p[3] > 128 && p[0] < 100; }), 20);
        // The hovered button under it, outside the box.
        EXPECT_EQ(picture.Pixel(25, 65), "64 96 128 255");
        // Where the box overlaps the button, the button shows through.
        EXPECT_NE(picture.Pixel(52, 53), "64 96 128 255");
    }
    hints.ClearComponent(HintStyle::Default);
    FUIManager->DeleteHintManager();
}

TEST_F(ScreenshotTest, ATextEntryWithATypedTextAndItsCaret)
{
    UIRectangle background(Absolute(F(0.f, 0.f), F(Width, Height)), ColorRGBAf(0x334455FFu));
    FUIManager->AddComponent(0, &background);
    scopedptr<UITextEntry> entry(TRACKED_NEW UITextEntry(FWindow.Get(), FUIManager.Get(),
                                                         Absolute(F(20.f, 10.f), F(120.f, 30.f)), 0, 20, L"", 8));
    FUIManager->AddComponent(2, entry.Get());
    entry->SetInfoText(L"Seed");
    Frame();
    InputManager::GetInstance()->MouseButtonEvent(F(30.f, 20.f), 0, 1);
    for (wchar_t character : std::wstring(L"1234"))
        InputManager::GetInstance()->CharacterEvent(static_cast<unsigned int>(character));
    Frame();
    Picture picture;
    auto const reports = CaptureReports([&] { picture = DrawPicture(); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    SaveArtefact(picture, "text_entry");

    // The selected look (black at alpha 0x55 over the background) right of
    // the text, the border on the edge.
    EXPECT_EQ(picture.Rgb(130, 25), "34 45 57");
    EXPECT_EQ(picture.Rgb(20, 25), "160 168 176");
    // White text in the box's left part, no placeholder.
    UITextComponent const& text = *entry->GetTextComponent();
    EXPECT_TRUE(entry->GetInfoTextComponent()->IsHidden());
    int const white =
        Count(picture, text.GetBBox(), [](unsigned char const* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
    EXPECT_GT(white, 30);
    // The caret: one white column after the "4", as tall as a line.
    UIRectangle const& caret = *text.GetCursor();
    ASSERT_TRUE(caret.IsActivated());
    int const column = static_cast<int>(caret.GetPosition().x());
    int const caretTop = static_cast<int>(caret.GetPosition().y());
    int const caretHeight = static_cast<int>(caret.GetSize().y());
    EXPECT_GT(column, 30);
    EXPECT_GE(caretHeight, 18);
    for (int y = caretTop; y < caretTop + caretHeight; ++y)
    {
        EXPECT_EQ(picture.Pixel(column, y), "255 255 255 255") << y;
        EXPECT_EQ(picture.Rgb(column + 2, y), "34 45 57") << y;
    }
    entry = nullptr;
}
} // namespace UITests
