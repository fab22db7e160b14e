// Buttons and their feedback: the hover and press table, clicks and bound
// keys calling the listener, disabled actions, key bindings replaced and
// removed, the outside look at SetComponent, the hover look of a button
// that moves under a still cursor and input before a moved button is placed.
#include "UIFixture.h"

#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"

namespace UITests
{
namespace
{
    // File names the reports are matched against: the missing-listener check is reported from the
    // generic button header, and the second-press warning from the button source.
    char const* const GenericButtonFile = "UserInterface/UIGenericButton.h";
    char const* const ButtonFile = "UserInterface/UIButton.cpp";

    // Logs the look it is asked to show.
    class LookLog : public AButtonFeedback<std::string, UIRectangle>
    {
    public:
        // Hands the base the three values it shows, in the order outside, hover, pressed, as the
        // expectations below read them. The log is only referenced, so it must outlive this
        // feedback.
        explicit LookLog(std::vector<std::string>& parLog)
            : AButtonFeedback<std::string, UIRectangle>("outside", "hover", "pressed")
            , FLog(parLog)
        {
        }

    protected:
        // The component is ignored and only the value is logged, so tests compare a plain sequence
        // of look names.
        void OnButtonFeedback(std::string const& parValue, UIRectangle*) const override { FLog.push_back(parValue); }

    private:
        std::vector<std::string>& FLog;
    };

    // Records every id it is called with, so a test can count the calls and check which button
    // made them.
    class Listener : public UIButtonListener
    {
    public:
        std::vector<int> calls;

    protected:
        void VirtualOnCall(int id) override { calls.push_back(id); }
    };

    using Button = UIGenericButton<UIRectangle>;
    using Looks = std::vector<std::string>;
} // namespace

// Each test starts with a 20 x 10 button at (10, 10) with id 42, registered with the UI manager,
// placed by one frame and with an empty look log.
class ButtonTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The feedback must exist before the button, which receives a pointer to it.
        FFeedback = TRACKED_NEW LookLog(FLooks);
        FButton = TRACKED_NEW Button(Absolute(F(10.f, 10.f), F(20.f, 10.f)), FWindow.Get(), 0, 42, &FListener,
                                     FFeedback.Get());
        // SetComponent already shows the outside look (see
        // TheFeedbackShowsTheOutsideLookAtSetComponent), so FLooks is not empty yet.
        FButton->SetComponent(TRACKED_NEW UIRectangle(Absolute(F(0.f, 0.f), F(20.f, 10.f)), ColorRGBAf()));
        FUIManager->AddComponent(2, FButton.Get());
        // Places the button; without a placed box, input finds nothing to test and no press is
        // taken.
        Frame();
        // Drops the looks from setup so each test sees only the looks its own steps cause.
        FLooks.clear();
    }

    void TearDown() override
    {
        // The button goes first: it still points at the feedback and was built on the fixture's
        // window, and destroying it also removes its key binding.
        FButton = nullptr;
        FFeedback = nullptr;
        UITest::TearDown();
    }

    // Sends action 1 (press) at a point; button 0 is the only one that reacts, while 1 and 2 are
    // ignored.
    static void Press(float2 parAt, int parButton = 0)
    {
        InputManager::GetInstance()->MouseButtonEvent(parAt, parButton, 1);
    }
    static void Release(float2 parAt, int parButton = 0)
    {
        // Action 0 is the release; a release with no earlier press on the button gives no call.
        InputManager::GetInstance()->MouseButtonEvent(parAt, parButton, 0);
    }

    // Declared before FFeedback, so it is destroyed after the feedback that holds a reference to
    // it.
    std::vector<std::string> FLooks;
    refptr<LookLog> FFeedback;
    // Declared before FButton, so it outlives the button that calls it.
    Listener FListener;
    scopedptr<Button> FButton;
};

// The box spans x 10 to 30 and y 10 to 20: (15, 15) lies within it, and (50, 50) lies clear of it.
float2 const Inside = F(15.f, 15.f);
float2 const Outside = F(50.f, 50.f);

// One row of the hover and press table: the steps to run, the looks expected in order, and how
// many calls with id 42 they make.
struct ClickCase
{
    char const* name;
    std::function<void(ButtonTest&)> steps;
    Looks looks;
    int calls;
};

// Re-exposes the protected helpers so the table's lambdas, which receive a ButtonTest&, can reach
// them through a cast to ClickTest.
class ClickTest : public ButtonTest, public testing::WithParamInterface<ClickCase>
{
public:
    void Do(std::function<void(ButtonTest&)> const& parSteps) { parSteps(*this); }
    using ButtonTest::CursorTo;
    using ButtonTest::Press;
    using ButtonTest::Release;
};

TEST_P(ClickTest, LooksAndCallsFollowTheHoverAndPressTable)
{
    ClickCase const& c = GetParam();
    // Any report raised during the steps fails the row; they are printed to show which.
    auto const reports = CaptureReports([&] { Do(c.steps); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    EXPECT_EQ(FLooks, c.looks);
    // Builds c.calls copies of 42, e.g. 1 gives {42} and 0 gives an empty vector.
    EXPECT_EQ(FListener.calls, std::vector<int>(c.calls, 42));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ClickTest,
                         testing::Values(
                             // The press itself makes the button hovered.
                             ClickCase{"PressAndReleaseInside",
                                       [](ButtonTest&) {
                                           ClickTest::Press(Inside);
                                           ClickTest::Release(Inside);
                                       },
                                       {"hover", "pressed", "hover"},
                                       1},
                             ClickCase{"LeaveWhilePressed",
                                       [](ButtonTest& t) {
                                           ClickTest::Press(Inside);
                                           // Leaving while pressed shows outside; the release
                                           // outside shows outside again and makes no call.
                                           static_cast<ClickTest&>(t).CursorTo(Outside);
                                           ClickTest::Release(Outside);
                                       },
                                       {"hover", "pressed", "outside", "outside"},
                                       0},
                             ClickCase{"LeaveAndComeBackWhilePressed",
                                       [](ButtonTest& t) {
                                           ClickTest::Press(Inside);
                                           static_cast<ClickTest&>(t).CursorTo(Outside);
                                           // Coming back while still pressed restores the pressed
                                           // look, so the release inside still counts as a click.
                                           static_cast<ClickTest&>(t).CursorTo(Inside);
                                           ClickTest::Release(Inside);
                                       },
                                       {"hover", "pressed", "outside", "pressed", "hover"},
                                       1},
                             ClickCase{"PressOutsideThenEnter",
                                       [](ButtonTest& t) {
                                           // A press that starts off the button never arms it:
                                           // entering shows only hover, and the release adds
                                           // neither a look nor a call.
                                           ClickTest::Press(Outside);
                                           static_cast<ClickTest&>(t).CursorTo(Inside);
                                           ClickTest::Release(Inside);
                                       },
                                       {"hover"},
                                       0},
                             ClickCase{"RightAndMiddleButtonsAreIgnored",
                                       [](ButtonTest&) {
                                           for (int button : {1, 2})
                                           {
                                               ClickTest::Press(Inside, button);
                                               ClickTest::Release(Inside, button);
                                           }
                                       },
                                       {},
                                       0},
                             // The box's edges belong to it.
                             ClickCase{"TheEdgeIsInside",
                                       [](ButtonTest&) {
                                           // (30, 20) is the far corner, 10 + 20 and 10 + 10, and
                                           // (10, 10) is the near corner; both hit the box.
                                           ClickTest::Press(F(30.f, 20.f));
                                           ClickTest::Release(F(10.f, 10.f));
                                       },
                                       {"hover", "pressed", "hover"},
                                       1}),
                         [](testing::TestParamInfo<ClickCase> const& parInfo) { return parInfo.param.name; });

TEST_F(ButtonTest, RightAndMiddleButtonsDoNotEvenChangeTheHoverState)
{
    // Buttons 1 and 2 leave the state untouched, not only the looks.
    Press(Inside, 1);
    EXPECT_FALSE(FButton->IsHovered());
    Press(Inside, 2);
    EXPECT_FALSE(FButton->IsHovered());
    EXPECT_FALSE(FButton->IsPressed());
}

TEST_F(ButtonTest, ASecondPressIsWarnedAndTakenAgain)
{
    Press(Inside);
    // The warning is captured, the second press is taken anyway, and one release still gives
    // exactly one call.
    auto const reports = CaptureReports([&] { Press(Inside); });
    ExpectReports(reports, {Expect("Warning", ButtonFile, "FIsPressed == false")});
    Release(Inside);
    EXPECT_EQ(FListener.calls, std::vector<int>{42});
}

TEST_F(ButtonTest, ADisabledActionShowsLooksButNeverCalls)
{
    FButton->SetKeyInput(GLFW_KEY_F5, GLFW_PRESS);
    // The looks still follow the mouse, but neither the click nor the bound key reaches the
    // listener until the action is enabled again.
    FButton->DisableButtonAction();
    Click(Inside);
    InputManager::GetInstance()->OnKeyEvent(GLFW_KEY_F5, GLFW_PRESS);
    EXPECT_EQ(FLooks, (Looks{"hover", "pressed", "hover"}));
    EXPECT_TRUE(FListener.calls.empty());
    FButton->EnableButtonAction();
    Click(Inside);
    InputManager::GetInstance()->OnKeyEvent(GLFW_KEY_F5, GLFW_PRESS);
    // Both the click and the key call again once enabled, so two calls.
    EXPECT_EQ(FListener.calls, (std::vector<int>{42, 42}));
}

TEST_F(ButtonTest, AKeyBindingIsReplacedUnboundAndRemovedWithTheButton)
{
    InputManager& input = *InputManager::GetInstance();
    FButton->SetKeyInput(GLFW_KEY_F5, GLFW_PRESS);
    input.OnKeyEvent(GLFW_KEY_F5, GLFW_PRESS);
    input.OnKeyEvent(GLFW_KEY_F5, GLFW_RELEASE); // not the bound action
    EXPECT_EQ(FListener.calls.size(), 1u);

    // Binding a new key drops the old one, so F5 no longer calls and F6 on release does.
    FButton->SetKeyInput(GLFW_KEY_F6, GLFW_RELEASE);
    EXPECT_FALSE(input.HasKeyBinding(GLFW_KEY_F5));
    input.OnKeyEvent(GLFW_KEY_F5, GLFW_PRESS);
    input.OnKeyEvent(GLFW_KEY_F6, GLFW_RELEASE);
    EXPECT_EQ(FListener.calls.size(), 2u);

    // Key -1 removes the binding without adding one.
    FButton->SetKeyInput(-1, GLFW_PRESS);
    EXPECT_FALSE(input.HasKeyBinding(GLFW_KEY_F6));
    input.OnKeyEvent(GLFW_KEY_F6, GLFW_RELEASE);
    EXPECT_EQ(FListener.calls.size(), 2u);

    FButton->SetKeyInput(GLFW_KEY_F7, GLFW_PRESS);
    EXPECT_TRUE(input.HasKeyBinding(GLFW_KEY_F7));
    // Destroying the button also removes its binding from the input manager.
    FButton = nullptr;
    EXPECT_FALSE(input.HasKeyBinding(GLFW_KEY_F7));
}

// The button never consumes a key: a listener of a later layer still hears it.
TEST_F(ButtonTest, TheBoundKeyGoesOnToLaterLayers)
{
    Listener other;
    // The second button is never added to the UI manager; its key binding alone is enough for it
    // to be called.
    Button second(Absolute(F(0.f, 0.f), F(1.f, 1.f)), FWindow.Get(), 1, 7, &other, FFeedback.Get());
    FButton->SetKeyInput(GLFW_KEY_F5, GLFW_PRESS);
    second.SetKeyInput(GLFW_KEY_F5, GLFW_PRESS);
    InputManager::GetInstance()->OnKeyEvent(GLFW_KEY_F5, GLFW_PRESS);
    EXPECT_EQ(FListener.calls, std::vector<int>{42});
    EXPECT_EQ(other.calls, std::vector<int>{7});
}

TEST_F(ButtonTest, ACallWithoutListenerIsReported)
{
    // No listener: both a click and a bound key raise a Fatal report instead of a call, and the
    // test carries on after each.
    Button lonely(Absolute(F(10.f, 10.f), F(20.f, 10.f)), FWindow.Get(), 1, 3, nullptr, FFeedback.Get());
    lonely.SetComponent(TRACKED_NEW UIRectangle(UIFrameProperties(), ColorRGBAf()));
    // Places lonely at (10, 10), so the click at Inside hits it.
    Draw(lonely);
    auto const reports = CaptureReports([&] {
        Click(Inside);
        lonely.SetKeyInput(GLFW_KEY_F5, GLFW_PRESS);
        InputManager::GetInstance()->OnKeyEvent(GLFW_KEY_F5, GLFW_PRESS);
    });
    ExpectReports(reports, {Expect("Fatal", GenericButtonFile, "FListener != nullptr"),
                            Expect("Fatal", GenericButtonFile, "FListener != nullptr")});
}

TEST_F(ButtonTest, TheFeedbackShowsTheOutsideLookAtSetComponent)
{
    std::vector<std::string> looks;
    refptr<LookLog> feedback(TRACKED_NEW LookLog(looks));
    Button button(Absolute(F(0.f, 0.f), F(1.f, 1.f)), FWindow.Get(), 1, 3, &FListener, feedback.Get());
    // Building the button shows no look; only giving it a component does.
    EXPECT_TRUE(looks.empty());
    button.SetComponent(TRACKED_NEW UIRectangle(UIFrameProperties(), ColorRGBAf()));
    EXPECT_EQ(looks, Looks{"outside"});
}

// A slide-in under a still cursor: the hover look comes with the next content
// update, without any cursor event; leaving works the same way.
TEST_F(ButtonTest, AButtonMovingUnderAStillCursorTakesItsHoverLook)
{
    // (60, 15) is outside the current box but inside the moved one, which spans x 50 to 70.
    MoveCursor(F(60.f, 15.f));
    UIFrameProperties moved = Absolute(F(50.f, 10.f), F(20.f, 10.f));
    FButton->SetFrameProperties(moved);
    // The frame's content update re-tests the still cursor against the new box and shows hover
    // with no mouse event.
    Frame();
    EXPECT_EQ(FLooks, Looks{"hover"});
    EXPECT_TRUE(FButton->IsHovered());
    FButton->SetFrameProperties(Absolute(F(10.f, 10.f), F(20.f, 10.f)));
    Frame();
    EXPECT_EQ(FLooks, (Looks{"hover", "outside"}));
}

// Input that comes before a moved button is placed again (a frame's input
// runs before its UI update, and a screen change pauses the update) finds no
// box to test, and no report is made: a press is not taken, the release of an
// earlier press ends it without a call; the next frame gives the button the
// look of where the cursor is.
TEST_F(ButtonTest, InputBeforeAMovedButtonIsPlacedAgainIsNoClick)
{
    UIFrameProperties const moved = Absolute(F(50.f, 10.f), F(20.f, 10.f));
    // Changing the frame properties leaves the box unplaced until the next frame, so the cursor
    // and click here hit nothing.
    FButton->SetFrameProperties(moved);
    auto reports = CaptureReports([&] {
        CursorTo(F(60.f, 15.f));
        Click(F(60.f, 15.f));
    });
    ExpectReports(reports, {});
    EXPECT_TRUE(FLooks.empty());
    // The frame places the box, and the still cursor now gives hover.
    Frame();
    EXPECT_EQ(FLooks, Looks{"hover"});

    Press(F(60.f, 15.f));
    // Moving away while pressed unplaces the box again; the release then ends the press silently
    // with no call.
    FButton->SetFrameProperties(Absolute(F(10.f, 10.f), F(20.f, 10.f)));
    reports = CaptureReports([&] { Release(F(60.f, 15.f)); });
    ExpectReports(reports, {});
    EXPECT_FALSE(FButton->IsPressed());
    EXPECT_TRUE(FListener.calls.empty());
    FButton->SetFrameProperties(moved);
    // Placed again, the same click now reaches the listener once.
    Frame();
    reports = CaptureReports([&] { Click(F(60.f, 15.f)); });
    ExpectReports(reports, {});
    EXPECT_EQ(FListener.calls, std::vector<int>{42});
}

// A hidden button still tracks the cursor and calls; a deactivated one hears
// nothing.
TEST_F(ButtonTest, HiddenButtonsStillReactDeactivatedOnesDoNot)
{
    // Hidden only stops drawing; the button still takes the click.
    FButton->HideFromUI();
    Click(Inside);
    EXPECT_EQ(FListener.calls.size(), 1u);
    FButton->Deactivate();
    Click(Inside);
    EXPECT_EQ(FListener.calls.size(), 1u);
    // Leaves the fixture button active again at the end of the test.
    FButton->Activate();
}

// Two buttons sharing one colour feedback each show their own look.
TEST_F(ButtonTest, TwoButtonsSharingAColourFeedbackShowTheirOwnLooks)
{
    // Outside, hover and pressed colours in that order: the pressed left button reads the third
    // colour and the untouched right one the first.
    refptr<ColorButtonFeedback<UIRectangle> const> feedback(TRACKED_NEW ColorButtonFeedback<UIRectangle>(
        ColorRGBAf(0xFF0000FFu), ColorRGBAf(0x00FF00FFu), ColorRGBAf(0x0000FFFFu)));
    Button left(Absolute(F(0.f, 0.f), F(10.f, 10.f)), FWindow.Get(), 1, 1, &FListener, feedback.Get());
    Button right(Absolute(F(20.f, 0.f), F(10.f, 10.f)), FWindow.Get(), 1, 2, &FListener, feedback.Get());
    UIFrameProperties face;
    // A relative size of 1 x 1 makes each face fill its button's box.
    face.FRelativeSize = F(1.f, 1.f);
    left.SetComponent(TRACKED_NEW UIRectangle(face, ColorRGBAf()));
    right.SetComponent(TRACKED_NEW UIRectangle(face, ColorRGBAf()));
    FUIManager->AddComponent(3, &left);
    FUIManager->AddComponent(3, &right);
    // Places both buttons so the cursor and the press below can hit them.
    Frame();
    // (5, 5) lies only in the left button, which spans x 0 to 10; the right one starts at x 20.
    CursorTo(F(5.f, 5.f));
    Press(F(5.f, 5.f));
    Picture const picture = DrawPicture();
    EXPECT_EQ(picture.Pixel(5, 5), "0 0 255 255");
    EXPECT_EQ(picture.Pixel(25, 5), "255 0 0 255");
    // Ends the press on the left button.
    Release(F(5.f, 5.f));
}
} // namespace UITests
