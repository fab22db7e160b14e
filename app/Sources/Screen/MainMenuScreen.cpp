// The main menu screen.
#include "app/Sources/Screen/MainMenuScreen.h"

#include "app/Sources/Render/Common/SharedScreenParts.h"
#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/Screen/ScreenLoader.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <vector>

namespace Global
{
namespace
{
    // The title's place: centred on the horizontal at a fifth of the height, sized to its content;
    // SetTitleController uses the same frame when the title comes back from another screen.
    UI::UIFrameProperties TitleFrame()
    {
        UI::UIFrameProperties frame;
        frame.FRelativePosition = float2(0.5f, 0.2f);
        frame.FRelativeOrigin = float2(0.5f, 0.5f);
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        return frame;
    }
} // namespace

// The feedback is made once per screen object and shared by all three buttons on every load: white
// at three transparencies, released only in the destructor.
MainMenuScreen::MainMenuScreen(ScreenLoader* parScreenLoader)
    : Screen(parScreenLoader, ProjectScreen::MainMenu)
    , FScreenType(PianoScreenType::MusicGenerator)
    , FAlgoType(0)
    , FScreenRequested(false)
{
    FButtonFeedback = TRACKED_NEW UI::ColorButtonFeedback<UI::UIRectangle>(ColorRGBAf(ColorRGBf(0xFFFFFFu), 0.0f),
                                                                           ColorRGBAf(ColorRGBf(0xFFFFFFu), 0.3f),
                                                                           ColorRGBAf(ColorRGBf(0xFFFFFFu), 0.5f));
}

MainMenuScreen::~MainMenuScreen()
{
    // By now VirtualUnload should have released every part; the assertions report any that are
    // left, and the lines below release them anyway.
    FButtonFeedback = nullptr;
    ASSERT_ERROR(FButton == nullptr);
    ASSERT_ERROR(FButton2 == nullptr);
    ASSERT_ERROR(FButton3 == nullptr);
    ASSERT_ERROR(FTextEntry == nullptr);
    ASSERT_ERROR(FTitleController == nullptr);
    ASSERT_ERROR(FVersion == nullptr);
    ASSERT_ERROR(FBackground == nullptr);
    FButton = nullptr;
    FButton2 = nullptr;
    FButton3 = nullptr;
    FTextEntry = nullptr;
    FTitleController = nullptr;
    FVersion = nullptr;
    FBackground = nullptr;
}

void MainMenuScreen::VirtualLoad(AUpdater*, ARenderer* parRenderer, ThreadType::Type parThread)
{
    // Only the render-thread call builds anything; on any other thread the load does nothing.
    if (parThread != ThreadType::Render)
        return;
    if (!ASSERT_FATAL(parRenderer != nullptr))
        return;
    UI::UIManager* const uiManager = parRenderer->GetUIManager();
    if (!ASSERT_FATAL(uiManager != nullptr))
        return;
    OpenglManager* const opengl = parRenderer->GetOpenglManager();
    // With no OpenGL manager, the buttons and the entry are given a null window.
    WindowManager* const window = opengl != nullptr ? opengl->GetWindow() : nullptr;
    // Cleared on each load, so a menu shown again takes a new click.
    FScreenRequested = false;

    // FBackground may already hold a background handed over through SetBackground before this
    // load.
    CreateBackgroundIFN(uiManager, FBackground);

    // The three buttons share this frame, centred on the screen; only the absolute position
    // changes between them, to 0, 85 and 170 on y.
    UI::UIFrameProperties buttonFrame;
    buttonFrame.FRelativePosition = float2(0.5f, 0.5f);
    buttonFrame.FAbsoluteSize = float2(640.0f, 80.0f);
    buttonFrame.FRelativeOrigin = float2(0.5f, 0.5f);
    FButton =
        TRACKED_NEW UI::UIMainMenuButton(uiManager, buttonFrame, window, MenuButton::Random, this, FButtonFeedback,
                                         L"Random", Animation(AnimationType::Bezier, 400000, 0, 200000));
    uiManager->AddComponent(UILayer::Back, FButton);
    // The second button is offset by 85 on y: its 80 of height plus 5.
    buttonFrame.FAbsolutePosition = float2(0.0f, 85.0f);
    FButton2 = TRACKED_NEW UI::UIMainMenuButton(uiManager, buttonFrame, window, MenuButton::PatternRepeat, this,
                                                FButtonFeedback, L"Pattern Repeat",
                                                Animation(AnimationType::Bezier, 400000, 100000, 100000));
    uiManager->AddComponent(UILayer::Back, FButton2);
    buttonFrame.FAbsolutePosition = float2(0.0f, 170.0f);
    FButton3 =
        TRACKED_NEW UI::UIMainMenuButton(uiManager, buttonFrame, window, MenuButton::PianoOnly, this, FButtonFeedback,
                                         L"Piano Only", Animation(AnimationType::Bezier, 400000, 200000, 0));
    uiManager->AddComponent(UILayer::Back, FButton3);

    // The entry is offset by (400, -240) from the middle of the left edge, 640 wide, its height
    // taken from its content.
    UI::UIFrameProperties entryFrame;
    entryFrame.FRelativePosition = float2(0.0f, 0.5f);
    entryFrame.FAbsolutePosition = float2(400.0f, -240.0f);
    entryFrame.FAbsoluteSize = float2(640.0f, 0.0f);
    entryFrame.FVerticalFitToContent = true;
    // FSeed, last read from the entry in Export, is passed in on each load.
    FTextEntry = TRACKED_NEW UI::UISeedTextEntry(window, uiManager, entryFrame, 0, 25, FSeed, 27);
    FTextEntry->SetInfoText(L"Insert Music Seed Here");
    uiManager->AddComponent(UILayer::Back, FTextEntry);

    CreateTitleAndVersionIFN(uiManager, FTitleController, FVersion, TitleFrame(), 1.5f);
}

void MainMenuScreen::VirtualOnScreenLoad() {}

void MainMenuScreen::VirtualOnScreenUnload() {}

// Only the render-thread call releases the parts the load built; FButtonFeedback stays for the
// next load.
void MainMenuScreen::VirtualUnload(ThreadType::Type parThread)
{
    if (parThread != ThreadType::Render)
        return;
    FTitleController = nullptr;
    FButton = nullptr;
    FButton2 = nullptr;
    FButton3 = nullptr;
    FTextEntry = nullptr;
    FVersion = nullptr;
    FBackground = nullptr;
}

void MainMenuScreen::Export(Screen* parScreenTo, ThreadType::Type parThread)
{
    if (!ASSERT_FATAL(parScreenTo != nullptr))
        return;
    // Only the piano screen can take this screen's parts; any other target is reported and nothing
    // is handed over, on either thread.
    if (parScreenTo->GetID() != ProjectScreen::Piano)
    {
        ASSERT_ERROR(false, "Not Implemented.");
        return;
    }
    if (parThread != ThreadType::Render)
        return;
    // The static_cast rests on the ID check above.
    PianoScreen* const piano = static_cast<PianoScreen*>(parScreenTo);
    if (FTitleController != nullptr)
        piano->SetTitleController(FTitleController, Animation(AnimationType::Bezier, 500000, 100000, 0));
    // The version and the background are handed over even when null; the title only when present.
    piano->SetVersion(FVersion);
    piano->SetBackground(FBackground);
    piano->SetScreenType(FScreenType);
    // The seed is read from the entry now and kept in FSeed, so the piano screen gets it and a
    // later load of the menu passes it back in.
    if (FTextEntry != nullptr)
        FSeed = FTextEntry->GetText();
    piano->SetAlgoType(FAlgoType, FSeed);
    // Every button starts its unload animation first, and only then are the buttons registered
    // with the loader through AddAnimated for the render thread.
    for (UI::UIMainMenuButton* button : {FButton.Get(), FButton2.Get(), FButton3.Get()})
        if (button != nullptr)
            button->StartUnloadAnimation();
    if (!ASSERT_FATAL(FScreenLoader != nullptr))
        return;
    for (UI::UIMainMenuButton* button : {FButton.Get(), FButton2.Get(), FButton3.Get()})
        if (button != nullptr)
            FScreenLoader->AddAnimated(button, ThreadType::Render);
}

void MainMenuScreen::VirtualOnCall(int parCallId)
{
    // After one screen has been requested, further clicks are ignored until the next load clears
    // the flag.
    if (FScreenRequested)
        return;
    // Once the menu is being left for no screen (Escape, a close request),
    // a click that is still on its way opens nothing: the program ends.
    if (FScreenLoader != nullptr)
    {
        std::vector<unsigned int> const queued = FScreenLoader->GetScreensToLoad();
        if (!queued.empty() && queued.back() == ProjectScreen::Length)
            return;
    }
    // Random and Pattern Repeat both open the music generator, with algorithm 0 or 1; Piano Only
    // sets just the screen type and leaves FAlgoType as it was; an unknown id is reported and
    // requests nothing.
    switch (parCallId)
    {
    case MenuButton::Random:
        FScreenType = PianoScreenType::MusicGenerator;
        FAlgoType = 0;
        break;
    case MenuButton::PatternRepeat:
        FScreenType = PianoScreenType::MusicGenerator;
        FAlgoType = 1;
        break;
    case MenuButton::PianoOnly:
        FScreenType = PianoScreenType::PianoOnly;
        break;
    default:
        ASSERT_ERROR(false);
        return;
    }
    if (!ASSERT_FATAL(FScreenLoader != nullptr))
        return;
    // Set before the request, so any call that follows returns at the top.
    FScreenRequested = true;
    FScreenLoader->RequestLoadScreen(ProjectScreen::Piano);
}

void MainMenuScreen::SetTitleController(UI::UITitleController* parTitleController, Animation const& parAnimation)
{
    // The title is taken back with the same frame and the same 1.5 that the load uses; the file
    // and line go along for the error report.
    TakeSharedTitle(FTitleController, parTitleController, TitleFrame(), 1.5f, parAnimation, __FILE__, __LINE__);
}

void MainMenuScreen::SetVersion(UI::UITextComponent* parVersion)
{
    TakeSharedPart(FVersion, parVersion, "FVersion == nullptr", __FILE__, __LINE__);
}

void MainMenuScreen::SetBackground(UI::LinesBackgroundComponent* parBackground)
{
    TakeSharedPart(FBackground, parBackground, "FBackground == nullptr", __FILE__, __LINE__);
}

UI::UIMainMenuButton* MainMenuScreen::GetButton(int parIndex) const
{
    // Indexes 0 to 2 give the buttons in the order they are built; any other index, or a button
    // not loaded, gives null.
    switch (parIndex)
    {
    case 0:
        return FButton.Get();
    case 1:
        return FButton2.Get();
    case 2:
        return FButton3.Get();
    default:
        return nullptr;
    }
}
} // namespace Global
