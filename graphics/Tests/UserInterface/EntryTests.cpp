// Text entries: selection by click and by Enter, the editing keys (every key
// consumed), typed characters with the maximum length, the numeric filter,
// the caret clamp, the three looks and the border read back from the
// framebuffer, the placeholder, character input moving between boxes, the
// caret's blink on the tests' clock, and clicks and moves that come before
// the box or its text is placed again.
#include "UIFixture.h"

#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "graphics/Sources/UserInterface/UITextEntry.h"
#include "graphics/Tests/Window/InputFixture.h"

namespace UITests
{
namespace
{
    char const* const EntryFile = "UserInterface/UITextEntry.cpp";

    float2 const Inside = F(60.f, 20.f);
    float2 const Outside = F(150.f, 80.f);
} // namespace

class EntryTest : public UITest
{
protected:
    // One input layer per box: two boxes cannot bind the same keys on one.
    EntryTest() { FInputLayers = 4; }

    void SetUp() override
    {
        UITest::SetUp();
        FEntry = MakeEntry<UITextEntry>(F(10.f, 10.f), L"", 8, 0);
        Frame();
    }

    void TearDown() override
    {
        FEntry = nullptr;
        UITest::TearDown();
    }

    template <typename Entry>
    Entry* MakeEntry(float2 parPosition, std::wstring const& parText, unsigned int parMaxLength, unsigned int parLayer)
    {
        Entry* const entry = TRACKED_NEW Entry(FWindow.Get(), FUIManager.Get(), Absolute(parPosition, F(100.f, 20.f)),
                                               parLayer, 20, parText, parMaxLength);
        FUIManager->AddComponent(2, entry);
        return entry;
    }

    static void Key(int parKey, signed char parAction = GLFW_PRESS)
    {
        InputManager::GetInstance()->OnKeyEvent(parKey, parAction);
    }

    static void Type(std::wstring const& parText)
    {
        for (wchar_t character : parText)
            InputManager::GetInstance()->CharacterEvent(static_cast<unsigned int>(character));
    }

    // The look of the box at a pixel clear of its text and border.
    std::string LookAt(int x, int y)
    {
        Picture const picture = DrawPicture();
        unsigned char const* pixel = picture.At(x, y);
        if (pixel[3] == 0)
            return "idle";
        return pixel[0] > 0 ? "hovered" : "selected";
    }

    bool CaretShown() const
    {
        UIRectangle const* caret = FEntry->GetTextComponent()->GetCursor();
        return caret != nullptr && caret->IsActivated();
    }

    scopedptr<UITextEntry> FEntry;
};

TEST_F(EntryTest, AClickSelectsEnterDeselectsAndTheLooksFollow)
{
    EXPECT_EQ(FEntry->GetTextComponent()->GetCursor(), nullptr); // no caret before a selection
    EXPECT_EQ(LookAt(100, 25), "idle");
    CursorTo(Inside);
    EXPECT_EQ(LookAt(100, 25), "hovered");
    Click(Inside);
    EXPECT_TRUE(FEntry->IsSelected());
    EXPECT_EQ(LookAt(100, 25), "selected");
    EXPECT_TRUE(CaretShown());
    EXPECT_EQ(InputManager::GetInstance()->GetCharacterInputListener(), FEntry.Get());

    Key(GLFW_KEY_ENTER);
    EXPECT_FALSE(FEntry->IsSelected());
    EXPECT_EQ(LookAt(100, 25), "hovered");
    EXPECT_FALSE(CaretShown());
    EXPECT_EQ(InputManager::GetInstance()->GetCharacterInputListener(), nullptr);
    CursorTo(Outside);
    EXPECT_EQ(LookAt(100, 25), "idle");

    Click(Inside);
    Key(GLFW_KEY_KP_ENTER);
    EXPECT_FALSE(FEntry->IsSelected());
    Click(Inside);
    Click(Outside);
    EXPECT_FALSE(FEntry->IsSelected());
    Click(Outside); // outside an unselected box: nothing but the hover flag
    EXPECT_FALSE(FEntry->IsSelected());
    Click(Inside, 1); // a right click does nothing
    EXPECT_FALSE(FEntry->IsSelected());
    EXPECT_FALSE(FEntry->IsHovered());
}

// The border is 1 pixel of white at alpha 0x88 whatever the look; the idle
// fill is fully transparent.
TEST_F(EntryTest, TheBorderIsAlwaysThere)
{
    Picture const picture = DrawPicture();
    EXPECT_EQ(picture.Pixel(10, 10), "136 136 136 73");
    EXPECT_EQ(picture.Pixel(109, 29), "136 136 136 73");
    EXPECT_EQ(picture.Pixel(11, 11), "0 0 0 0");
    EXPECT_EQ(picture.Pixel(110, 30), "0 0 0 0");
}

struct EditCase
{
    char const* name;
    std::wstring text;  // typed first
    unsigned int caret; // then the caret is put here
    std::vector<std::pair<int, signed char>> keys;
    std::wstring result;
    unsigned int resultCaret;
};

class EditTest : public EntryTest, public testing::WithParamInterface<EditCase>
{
};

// Every key that reaches a selected box is consumed: a listener of a later
// layer bound to the same keys hears none of them.
TEST_P(EditTest, EditingKeysChangeTheTextAndCaretAndAreConsumed)
{
    EditCase const& c = GetParam();
    WindowTests::Log log;
    WindowTests::KeyRecorder later("later", 3, c.keys, log);
    later.RegisterInputs();
    Click(Inside);
    Type(c.text);
    FEntry->SetCursorPos(c.caret);
    auto const reports = CaptureReports([&] {
        for (auto const& [key, action] : c.keys)
            Key(key, action);
    });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    EXPECT_EQ(FEntry->GetText(), c.result);
    EXPECT_EQ(FEntry->GetCursorPos(), c.resultCaret);
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(FEntry->GetTextComponent()->GetText(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EditTest,
    testing::Values(
        EditCase{"LeftAndRight", L"abc", 3, {{GLFW_KEY_LEFT, 1}, {GLFW_KEY_LEFT, 2}, {GLFW_KEY_RIGHT, 1}}, L"abc", 2},
        EditCase{"RightAtTheEndLeftAtZero", L"ab", 2, {{GLFW_KEY_RIGHT, 1}, {GLFW_KEY_RIGHT, 2}}, L"ab", 2},
        EditCase{"LeftAtZero", L"ab", 0, {{GLFW_KEY_LEFT, 1}}, L"ab", 0},
        EditCase{"BackspaceRemovesBeforeTheCaret", L"abc", 2, {{GLFW_KEY_BACKSPACE, 1}}, L"ac", 1},
        EditCase{"BackspaceRepeats", L"abcd", 4, {{GLFW_KEY_BACKSPACE, 1}, {GLFW_KEY_BACKSPACE, 2}}, L"ab", 2},
        EditCase{"BackspaceAtZero", L"abc", 0, {{GLFW_KEY_BACKSPACE, 1}}, L"abc", 0},
        EditCase{"DeleteRemovesAfterTheCaret", L"abc", 1, {{GLFW_KEY_DELETE, 1}, {GLFW_KEY_DELETE, 2}}, L"a", 1},
        EditCase{"DeleteAtTheEnd", L"abc", 3, {{GLFW_KEY_DELETE, 1}}, L"abc", 3}),
    [](testing::TestParamInfo<EditCase> const& parInfo) { return parInfo.param.name; });

TEST_F(EntryTest, CharactersGoInAtTheCaretUpToTheMaximumLength)
{
    Click(Inside);
    Type(L"abcd");
    FEntry->SetCursorPos(2);
    Type(L"XY");
    EXPECT_EQ(FEntry->GetText(), L"abXYcd");
    EXPECT_EQ(FEntry->GetCursorPos(), 4u);
    Type(L"123"); // room for two more
    EXPECT_EQ(FEntry->GetText(), L"abXY12cd");
    EXPECT_EQ(FEntry->GetCursorPos(), 6u);
    // Enter while selected is not a character; a deselected box takes none.
    Key(GLFW_KEY_ENTER);
    FEntry->SetCursorPos(0);
    Type(L"z");
    EXPECT_EQ(FEntry->GetText(), L"abXY12cd");
}

TEST_F(EntryTest, ANumericEntryTakesDigitsOnly)
{
    scopedptr<UINumericTextEntry> numeric(MakeEntry<UINumericTextEntry>(F(10.f, 50.f), L"", 10, 1));
    Frame();
    Click(F(20.f, 55.f));
    Type(L"1a 2-+.3\u00e94");
    EXPECT_EQ(numeric->GetText(), L"1234");
}

// A caret put past the end by another caller: the report, then the edit
// happens at the end instead of throwing out of the string.
TEST_F(EntryTest, ACaretPastTheEndIsClampedAfterItsReport)
{
    Click(Inside);
    Type(L"ab");
    FEntry->SetCursorPos(10);
    auto reports = CaptureReports([&] { Type(L"x"); });
    ExpectReports(reports, {Expect("Error", EntryFile, "FTextCursorPosition <= FText.length()")});
    EXPECT_EQ(FEntry->GetText(), L"abx");
    EXPECT_EQ(FEntry->GetCursorPos(), 3u);
    FEntry->SetCursorPos(10);
    reports = CaptureReports([&] { Key(GLFW_KEY_BACKSPACE); });
    ExpectReports(reports, {Expect("Error", EntryFile, "FTextCursorPosition <= FText.length()")});
    EXPECT_EQ(FEntry->GetText(), L"ab");
    EXPECT_EQ(FEntry->GetCursorPos(), 2u);
}

TEST_F(EntryTest, AClickPutsTheCaretAtTheNearestCharacter)
{
    scopedptr<UITextEntry> filled(MakeEntry<UITextEntry>(F(10.f, 50.f), L"abcdef", 20, 1));
    Frame();
    Click(F(108.f, 60.f)); // far right of the box: after the last character
    EXPECT_TRUE(filled->IsSelected());
    EXPECT_EQ(filled->GetCursorPos(), 6u);
    Click(F(11.f, 60.f)); // left edge: before the first
    EXPECT_EQ(filled->GetCursorPos(), 0u);
    EXPECT_TRUE(filled->IsSelected());
}

TEST_F(EntryTest, ThePlaceholderShowsWhileEmptyAndUnselected)
{
    FEntry->SetInfoText(L"Seed");
    UITextComponent* const info = FEntry->GetInfoTextComponent();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsHidden());
    Click(Inside);
    EXPECT_TRUE(info->IsHidden());
    Key(GLFW_KEY_ENTER);
    EXPECT_FALSE(info->IsHidden());
    Click(Inside);
    Type(L"7");
    Key(GLFW_KEY_ENTER);
    EXPECT_TRUE(info->IsHidden());
    FEntry->SetInfoText(L"Other"); // only the text changes
    EXPECT_EQ(info->GetText(), L"Other");
    EXPECT_TRUE(info->IsHidden());

    // Made on a selected box, or on one with text: hidden at once.
    scopedptr<UITextEntry> selected(MakeEntry<UITextEntry>(F(10.f, 50.f), L"", 8, 1));
    Frame();
    Click(F(20.f, 55.f));
    selected->SetInfoText(L"Seed");
    EXPECT_TRUE(selected->GetInfoTextComponent()->IsHidden());
    scopedptr<UITextEntry> withText(MakeEntry<UITextEntry>(F(10.f, 70.f), L"12", 8, 2));
    withText->SetInfoText(L"Seed");
    EXPECT_TRUE(withText->GetInfoTextComponent()->IsHidden());
}

TEST_F(EntryTest, CharacterInputMovesToTheNewBoxAndLeavesWithTheLast)
{
    scopedptr<UITextEntry> second(MakeEntry<UITextEntry>(F(10.f, 50.f), L"", 8, 1));
    Frame();
    Click(Inside);
    EXPECT_EQ(InputManager::GetInstance()->GetCharacterInputListener(), FEntry.Get());
    Click(F(20.f, 55.f));
    EXPECT_FALSE(FEntry->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(InputManager::GetInstance()->GetCharacterInputListener(), second.Get());
    Type(L"5");
    EXPECT_EQ(second->GetText(), L"5");
    EXPECT_EQ(FEntry->GetText(), L"");
    Key(GLFW_KEY_ENTER);
    EXPECT_EQ(InputManager::GetInstance()->GetCharacterInputListener(), nullptr);
}

// Input that comes before the box is placed again (a frame's input runs
// before its UI update: after a resize of the window, as a fullscreen toggle
// makes, or after a move) finds no box to test, and no report is made: a
// press is not taken and a cursor move leaves the look; the next frame gives
// the box the look of where the cursor is, and a click then selects it.
TEST_F(EntryTest, InputBeforeTheBoxIsPlacedAgainIsNotTaken)
{
    struct Case
    {
        char const* name;
        bool resizeWindow; // else the box moves down by 40
        float2 inside;
    };
    for (Case const& c : {Case{"window resized", true, Inside}, Case{"box moved", false, F(60.f, 60.f)}})
    {
        SCOPED_TRACE(c.name);
        if (c.resizeWindow)
            FUIManager->InvalidateMainBoxes();
        else
            FEntry->SetFrameProperties(Absolute(F(10.f, 50.f), F(100.f, 20.f)));
        auto const reports = CaptureReports([&] {
            CursorTo(c.inside);
            Click(c.inside);
        });
        ExpectReports(reports, {});
        EXPECT_FALSE(FEntry->IsSelected());
        EXPECT_FALSE(FEntry->IsHovered());
        Frame();
        EXPECT_TRUE(FEntry->IsHovered());
        Click(c.inside);
        EXPECT_TRUE(FEntry->IsSelected());
        Key(GLFW_KEY_ENTER);
        CursorTo(Outside);
        Frame();
    }
}

// A click in the frame that typed: the new text is not laid out yet, so the
// caret stays after what was typed, with no report; once the text is drawn a
// click places the caret again.
TEST_F(EntryTest, AClickBeforeTypedTextIsLaidOutLeavesTheCaret)
{
    Click(Inside);
    Type(L"abc");
    auto const reports = CaptureReports([&] { Click(F(11.f, 20.f)); });
    ExpectReports(reports, {});
    EXPECT_TRUE(FEntry->IsSelected());
    EXPECT_EQ(FEntry->GetCursorPos(), 3u);
    Frame();
    Click(F(11.f, 20.f));
    EXPECT_EQ(FEntry->GetCursorPos(), 0u);
}

// Shown for the first half of each second, hidden for the second half; every
// caret move shows it again and restarts the period.
TEST_F(EntryTest, TheCaretBlinksOnTheClock)
{
    Click(Inside);
    struct Step
    {
        double advance;
        bool shown;
    };
    for (Step const& step :
         {Step{0.49, true}, Step{0.02, false}, Step{0.48, false}, Step{0.02, true}, Step{0.3, true}, Step{0.25, false}})
    {
        Advance(step.advance);
        Frame();
        EXPECT_EQ(CaretShown(), step.shown) << gNow;
    }
    Type(L"a"); // a move shows it again
    EXPECT_TRUE(CaretShown());
    Advance(0.49);
    Frame();
    EXPECT_TRUE(CaretShown());
    // Deselected: no blinking.
    Key(GLFW_KEY_ENTER);
    Advance(1.0);
    Frame();
    EXPECT_FALSE(CaretShown());
}

// One flag for the component, the controller and the listeners.
TEST_F(EntryTest, ADeactivatedBoxHearsNothing)
{
    FEntry->Deactivate();
    Click(Inside);
    EXPECT_FALSE(FEntry->IsSelected());
    FEntry->Activate();
    Click(Inside);
    FEntry->Deactivate();
    Type(L"a");
    EXPECT_EQ(FEntry->GetText(), L"");
    FEntry->Activate();
}
} // namespace UITests
