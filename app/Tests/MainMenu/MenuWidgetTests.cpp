// The main menu's widgets on a hidden GL window with a clock the tests
// advance: the title's sizes and glide (also right after a window change),
// the button's slide, fade and call, the seed entry over random edits, and
// the lines background's box and blending.
#include "app/Sources/Render/Common/LinesBackgroundComponent.h"
#include "app/Sources/Render/MainMenu/UIMainMenuButton.h"
#include "app/Sources/Render/MainMenu/UISeedTextEntry.h"
#include "app/Sources/Render/MainMenu/UITitleController.h"
#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Tests/UserInterface/UIFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace UITests
{
namespace
{
    class MenuWidgetTest : public UITest
    {
    protected:
        void SetUp() override
        {
            UITest::SetUp();
            // The fixture's main box is small; these widgets are placed in
            // the program's UI space.
            FUIManager = nullptr;
            FUIManager = TRACKED_NEW UIManager();
            FUIManager->Init(UILayer::BackgroundLayers, UILayer::ForegroundLayers,
                             BoundingBox(F(0.f, 0.f), F(2560.f, 1440.f)));
            ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        }
    };

    UIFrameProperties TitleFrame(float parY)
    {
        UIFrameProperties frame;
        frame.FRelativePosition = F(0.5f, parY);
        frame.FRelativeOrigin = F(0.5f, 0.5f);
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        return frame;
    }

    TEST_F(MenuWidgetTest, TitleSizesAndGlide)
    {
        refptr<UITitleController> title = TRACKED_NEW UITitleController(FUIManager, TitleFrame(0.2f), 1.5f);
        EXPECT_EQ(title->GetFirstLineSize(), 135u);
        EXPECT_EQ(title->GetSecondLineSize(), 48u);
        EXPECT_FALSE(title->HasStopped());
        FUIManager->AddComponent(UILayer::Title, title);
        Frame();
        float const startY = title->GetPosition().y();

        // To the piano screen's place and scale: Bezier, 500 ms after 100 ms.
        title->StartAnimation(TitleFrame(0.13f), 1.0f, Animation(AnimationType::Bezier, 500000, 100000, 0));
        Advance(0.05);
        Frame();
        EXPECT_FLOAT_EQ(title->GetPosition().y(), startY) << "no vertical move during the delay";
        EXPECT_EQ(title->GetFirstLineSize(), 135u);
        Advance(0.2);
        Frame();
        float const midY = title->GetPosition().y();
        EXPECT_LT(midY, startY);
        EXPECT_LT(title->GetFirstLineSize(), 135u);
        EXPECT_GT(title->GetFirstLineSize(), 90u);
        Advance(0.3);
        Frame();
        unsigned int const lastRunning[2] = {title->GetFirstLineSize(), title->GetSecondLineSize()};
        EXPECT_GE(lastRunning[0], 90u);
        Advance(1.0);
        Frame();
        Frame();
        EXPECT_TRUE(title->HasStopped());
        EXPECT_LT(title->GetPosition().y(), midY);
        // The frame that ends the move places it but lays nothing out: the
        // sizes stay those of the last pass with the move running.
        EXPECT_EQ(title->GetFirstLineSize(), lastRunning[0]);
        EXPECT_EQ(title->GetSecondLineSize(), lastRunning[1]);

        refptr<UITitleController> small = TRACKED_NEW UITitleController(FUIManager, TitleFrame(0.13f), 1.0f);
        EXPECT_EQ(small->GetFirstLineSize(), 90u);
        EXPECT_EQ(small->GetSecondLineSize(), 32u);
        small = nullptr;
        title = nullptr;
    }

    // A window change just before the glide starts (a fullscreen toggle and a
    // screen change in one frame: the change draws nothing in between): the
    // glide starts where the next frame would draw the title, with no report.
    // The box the title is laid out in loses half its height, so the place
    // of the last frame is far from the new one.
    TEST_F(MenuWidgetTest, TheGlideStartsFromAnUpToDatePlaceAfterAWindowChange)
    {
        refptr<UIContainer> windowBox = TRACKED_NEW UIContainer(Absolute(F(0.f, 0.f), F(2560.f, 1440.f)));
        refptr<UITitleController> title = TRACKED_NEW UITitleController(FUIManager, TitleFrame(0.2f), 1.5f);
        windowBox->AddComponent_AssertNotContained(title);
        FUIManager->AddComponent(UILayer::Title, windowBox);
        Frame();
        float const height = title->GetSize().y();
        windowBox->SetFrameProperties(Absolute(F(0.f, 0.f), F(2560.f, 720.f)));
        FUIManager->InvalidateMainBoxes();
        auto const reports = CaptureReports([&] {
            title->StartAnimation(TitleFrame(0.13f), 1.0f, Animation(AnimationType::Bezier, 500000, 100000, 0));
        });
        ExpectReports(reports, {});
        // Centred a fifth of the way down the new box, still at its old size.
        float const startY = 0.2f * 720.f - height / 2.f;
        Advance(0.05);
        Frame();
        EXPECT_FLOAT_EQ(title->GetPosition().y(), startY);
        Advance(0.3);
        Frame();
        EXPECT_LT(title->GetPosition().y(), startY);
        title = nullptr;
        windowBox = nullptr;
    }

    class CallCounter : public UIButtonListener
    {
    public:
        std::vector<int> FCalls;

    protected:
        void VirtualOnCall(int parId) override { FCalls.push_back(parId); }
    };

    TEST_F(MenuWidgetTest, ButtonSlidesFadesAndCallsOnlyWhenInPlace)
    {
        refptr<CallCounter> listener = TRACKED_NEW CallCounter();
        refptr<ColorButtonFeedback<UIRectangle>> feedback = TRACKED_NEW ColorButtonFeedback<UIRectangle>(
            ColorRGBAf(0xFFFFFF00u), ColorRGBAf(0xFFFFFF4Cu), ColorRGBAf(0xFFFFFF80u));
        UIFrameProperties frame;
        frame.FAbsolutePosition = F(100.f, 300.f);
        frame.FAbsoluteSize = F(640.f, 80.f);
        refptr<UIMainMenuButton> button =
            TRACKED_NEW UIMainMenuButton(FUIManager, frame, FWindow, MenuButton::PianoOnly, listener, feedback,
                                         L"Piano Only", Animation(AnimationType::Bezier, 400000, 200000, 0));
        FUIManager->AddComponent(UILayer::Back, button);
        float2 const inside = F(400.f, 340.f);

        Frame();
        EXPECT_FLOAT_EQ(button->GetPosition().y(), 300.f + 160.f) << "160 units low before its delay ends";
        EXPECT_FLOAT_EQ(button->GetTransparency(), 0.f);
        EXPECT_FALSE(button->IsButtonActionEnabled());
        Advance(0.3);
        Frame();
        float const y = button->GetPosition().y();
        EXPECT_GT(y, 300.f);
        EXPECT_LT(y, 460.f);
        EXPECT_NEAR(y, 300.f + (1.f - button->GetTransparency()) * 160.f, 0.01f) << "slide and fade together";
        CursorTo(F(400.f, y + 40.f));
        Click(F(400.f, y + 40.f));
        EXPECT_TRUE(listener->FCalls.empty()) << "no call during the slide-in";

        Advance(0.5);
        Frame();
        Frame();
        EXPECT_TRUE(button->HasStopped());
        EXPECT_FLOAT_EQ(button->GetPosition().y(), 300.f);
        EXPECT_TRUE(button->IsButtonActionEnabled());
        CursorTo(inside);
        Click(inside);
        EXPECT_EQ(listener->FCalls, (std::vector<int>{MenuButton::PianoOnly}));

        // The exit: rewound after its rewind delay (0 here), action off at once.
        button->StartUnloadAnimation();
        EXPECT_FALSE(button->IsButtonActionEnabled());
        EXPECT_FALSE(button->HasStopped());
        Advance(0.2);
        Frame();
        EXPECT_GT(button->GetPosition().y(), 300.f);
        Click(inside);
        EXPECT_EQ(listener->FCalls.size(), 1u);
        Advance(0.5);
        Frame();
        EXPECT_TRUE(button->HasStopped());
        button = nullptr;
    }

    TEST_F(MenuWidgetTest, SeedEntryKeepsItsRulesOverRandomEdits)
    {
        UIFrameProperties frame;
        frame.FAbsolutePosition = F(400.f, 480.f);
        frame.FAbsoluteSize = F(640.f, 0.f);
        frame.FVerticalFitToContent = true;
        scopedptr<UISeedTextEntry> entry = TRACKED_NEW UISeedTextEntry(FWindow, FUIManager, frame, 0, 25, L"", 27);
        std::mt19937 random(99u);
        std::wstring const alphabet = L"0123456789  a-+\u00e9";
        for (int step = 0; step < 3000; ++step)
        {
            if (random() % 8 == 0)
                entry->SetCursorPos(random() % (entry->GetText().size() + 1));
            InputManager::GetInstance()->CharacterEvent(0);
            entry->OnCharacterInputEvent(alphabet[random() % alphabet.size()]);
            std::wstring const& text = entry->GetText();
            ASSERT_LE(entry->GetCursorPos(), text.size());
            unsigned long number = 0;
            for (wchar_t character : text)
            {
                ASSERT_TRUE(character == L' ' || (character >= L'0' && character <= L'9'));
                number = character == L' ' ? 0 : number * 10 + static_cast<unsigned long>(character - L'0');
                ASSERT_LE(number, 65535u);
            }
            if (text.size() > 40)
                entry->SetCursorPos(0);
        }
        entry = nullptr;
        // '65535', caret at 0, '9' typed: split after four digits, and the
        // caret, after the typed '9', moves once more.
        scopedptr<UISeedTextEntry> example =
            TRACKED_NEW UISeedTextEntry(FWindow, FUIManager, frame, 0, 25, L"65535", 27);
        example->SetCursorPos(0);
        example->OnCharacterInputEvent(L'9');
        EXPECT_EQ(example->GetText(), L"9655 35");
        EXPECT_EQ(example->GetCursorPos(), 2u);
        example = nullptr;
    }

    TEST_F(MenuWidgetTest, BackgroundBoxFollowsPlacement)
    {
        UIFrameProperties frame;
        frame.FRelativePosition = F(0.f, 0.f);
        frame.FRelativeSize = F(1.f, 1.f);
        refptr<LinesBackgroundComponent> background = TRACKED_NEW LinesBackgroundComponent(frame);
        ASSERT_NE(background->GetVAO(), nullptr);
        EXPECT_FALSE(background->GetVAO()->GetBBox().GetSize() != F(0.f, 0.f)) << "empty before its first placement";
        FUIManager->AddComponent(UILayer::Back, background);
        std::vector<Report> const reports = CaptureReports([&] { Frame(); });
        ExpectReports(reports, {});
        EXPECT_FALSE(background->GetVAO()->GetBBox().GetPosition() != F(0.f, 0.f));
        EXPECT_FALSE(background->GetVAO()->GetBBox().GetSize() != F(2560.f, 1440.f));
        background = nullptr;
    }

    // The background draws without blending; whatever is drawn after it
    // blends again, and a caller that had blending off keeps it off.
    TEST_F(MenuWidgetTest, BackgroundLeavesBlendingAsItFoundIt)
    {
        UIFrameProperties frame;
        frame.FRelativeSize = F(1.f, 1.f);
        refptr<LinesBackgroundComponent> background = TRACKED_NEW LinesBackgroundComponent(frame);
        for (GLboolean const before : {GL_TRUE, GL_FALSE})
        {
            if (before == GL_TRUE)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            Draw(*background);
            EXPECT_EQ(glIsEnabled(GL_BLEND), before) << "blending " << (before == GL_TRUE ? "on" : "off") << " before";
        }
        glEnable(GL_BLEND);
        background = nullptr;
    }
} // namespace
} // namespace UITests

#include "app/Sources/Render/Common/SharedScreenParts.h"
#include "app/Sources/Screen/MainMenuScreen.h"
#include "app/Sources/Utility/Renderer.h"
#include "app/Sources/Utility/Updater.h"
#include "app/Sources/Utility/Version.h"
#include "graphics/Sources/Screen/ScreenLoader.h"

namespace UITests
{
namespace
{
    class NoQuit : public IListener
    {
    public:
        void Call() override {}
    };

    // Two button calls before the menu is left (two releases in one frame)
    // ask for one piano screen; the choice of the first stays.
    TEST_F(MenuWidgetTest, OneVisitRequestsOnePianoScreen)
    {
        SynchronisationManagerToUpdate::CreateInstance();
        PrioritySynchronisationManagerToUpdate::CreateInstance();
        {
            scopedptr<Updater> updater = TRACKED_NEW Updater();
            scopedptr<Renderer> renderer = TRACKED_NEW Renderer();
            scopedptr<ScreenLoader> loader = TRACKED_NEW ScreenLoader(updater, renderer, 2, TRACKED_NEW NoQuit());
            safeptr<MainMenuScreen> menu = TRACKED_NEW MainMenuScreen(loader);
            menu->OnCall(MenuButton::PatternRepeat);
            menu->OnCall(MenuButton::PianoOnly);
            EXPECT_EQ(loader->GetHistory(), (std::vector<unsigned int>{2, 0}));
            EXPECT_TRUE(loader->GetScreensToLoad().empty());
            EXPECT_EQ(menu->GetScreenType(), PianoScreenType::MusicGenerator);
            EXPECT_EQ(menu->GetAlgoType(), 1);
            std::vector<Report> const reports = CaptureReports([&] { menu->OnCall(7); });
            EXPECT_TRUE(reports.empty()) << "ignored once a screen is requested";
            menu = nullptr;
            // The load items never run here: the queues go first, then the
            // loader, whose checks of its unfinished load are expected.
            CaptureReports([&] {
                Singleton<PrioritySynchronisationManagerToUpdate>::DeleteInstance();
                Singleton<SynchronisationManagerToUpdate>::DeleteInstance();
                Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
                PrioritySynchronisationManagerToRender::CreateInstance();
                loader = nullptr;
            });
        }
    }

    // Escape on the menu, then a click on "Random" that is dispatched while
    // the menu is being left for no screen: the program ends, and no piano
    // screen is asked for.
    TEST_F(MenuWidgetTest, ClickWhileTheProgramEndsOpensNothing)
    {
        SynchronisationManagerToUpdate::CreateInstance();
        PrioritySynchronisationManagerToUpdate::CreateInstance();
        {
            scopedptr<Updater> updater = TRACKED_NEW Updater();
            scopedptr<Renderer> renderer = TRACKED_NEW Renderer();
            scopedptr<ScreenLoader> loader = TRACKED_NEW ScreenLoader(updater, renderer, 2, TRACKED_NEW NoQuit());
            safeptr<MainMenuScreen> menu = TRACKED_NEW MainMenuScreen(loader);
            loader->RequestLoadScreen(ProjectScreen::MainMenu);
            loader->RequestGoBackToScreen(ProjectScreen::Length);
            std::vector<Report> const reports = CaptureReports([&] { menu->OnCall(MenuButton::Random); });
            EXPECT_TRUE(reports.empty());
            EXPECT_EQ(loader->GetScreensToLoad(), (std::vector<unsigned int>{2}));
            EXPECT_EQ(loader->GetHistory(), (std::vector<unsigned int>{2}));
            menu = nullptr;
            CaptureReports([&] {
                Singleton<PrioritySynchronisationManagerToUpdate>::DeleteInstance();
                Singleton<SynchronisationManagerToUpdate>::DeleteInstance();
                Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
                PrioritySynchronisationManagerToRender::CreateInstance();
                loader = nullptr;
            });
        }
    }

    // The parts that travel between the screens. The window's title and the
    // version text that both screens create carry the one version. A
    // hand-back gives the menu the piano screen's parts, and the title glides
    // to the menu's place and scale; a part the menu still holds is reported
    // and replaced, and a missing title is reported.
    TEST_F(MenuWidgetTest, TheSharedPartsAndTheirHandBack)
    {
        EXPECT_EQ(GetVersionTitle(), "Clavina v0.1.1");
        refptr<UITextComponent> version = CreateVersionText();
        EXPECT_EQ(version->GetText(), L"Clavina v0.1.1 by Orvanel");

        scopedptr<Updater> updater = TRACKED_NEW Updater();
        scopedptr<Renderer> renderer = TRACKED_NEW Renderer();
        scopedptr<ScreenLoader> loader = TRACKED_NEW ScreenLoader(updater, renderer, 2, TRACKED_NEW NoQuit());
        safeptr<MainMenuScreen> menu = TRACKED_NEW MainMenuScreen(loader);
        refptr<UITitleController> title = TRACKED_NEW UITitleController(FUIManager, TitleFrame(0.13f), 1.0f);
        FUIManager->AddComponent(UILayer::Title, title);
        refptr<LinesBackgroundComponent> background = TRACKED_NEW LinesBackgroundComponent(UIFrameProperties());
        Frame();
        float const startY = title->GetPosition().y();
        Animation const glideBack(AnimationType::Bezier, 500000, 800000, 0);

        struct Case
        {
            char const* what;
            UITitleController* title;
            UITextComponent* version;
            LinesBackgroundComponent* background;
            std::vector<Report> reports;
        };
        refptr<UITitleController> const otherTitle = TRACKED_NEW UITitleController(FUIManager, TitleFrame(0.13f), 1.0f);
        refptr<UITextComponent> const otherVersion = CreateVersionText();
        refptr<LinesBackgroundComponent> const otherBackground =
            TRACKED_NEW LinesBackgroundComponent(UIFrameProperties());
        Case const cases[] = {
            {"first hand-back", title, version, background, {}},
            {"while holding parts",
             otherTitle,
             otherVersion,
             otherBackground,
             {Expect("Warning", "MainMenuScreen.cpp", "FTitleController == nullptr"),
              Expect("Warning", "MainMenuScreen.cpp", "FVersion == nullptr"),
              Expect("Warning", "MainMenuScreen.cpp", "FBackground == nullptr")}},
            {"nothing",
             nullptr,
             nullptr,
             nullptr,
             {Expect("Warning", "MainMenuScreen.cpp", "FTitleController == nullptr"),
              Expect("Fatal", "MainMenuScreen.cpp", "FTitleController != nullptr"),
              Expect("Warning", "MainMenuScreen.cpp", "FVersion == nullptr"),
              Expect("Warning", "MainMenuScreen.cpp", "FBackground == nullptr")}},
        };
        for (Case const& handBack : cases)
        {
            SCOPED_TRACE(handBack.what);
            std::vector<Report> const reports = CaptureReports([&] {
                menu->SetTitleController(handBack.title, glideBack);
                menu->SetVersion(handBack.version);
                menu->SetBackground(handBack.background);
            });
            ExpectReports(reports, handBack.reports);
            EXPECT_EQ(menu->GetTitleController(), handBack.title);
            EXPECT_EQ(menu->GetVersion(), handBack.version);
            EXPECT_EQ(menu->GetBackground(), handBack.background);
            if (handBack.title == title.Get())
            {
                // From the piano screen's place and scale to the menu's:
                // down and larger, after the delay of 0.8 s.
                EXPECT_FALSE(title->HasStopped());
                Advance(1.0);
                Frame();
                Advance(1.0);
                Frame();
                Frame();
                EXPECT_TRUE(title->HasStopped());
                EXPECT_GT(title->GetFirstLineSize(), 90u);
                EXPECT_GT(title->GetPosition().y(), startY);
            }
        }
        menu = nullptr;
        loader = nullptr;
        title = nullptr;
    }
} // namespace
} // namespace UITests
