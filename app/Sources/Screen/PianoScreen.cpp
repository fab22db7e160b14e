// The piano screen.
#include "app/Sources/Screen/PianoScreen.h"

#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Music/MusicPlayer.h"
#include "app/Sources/Render/Common/LinesBackgroundComponent.h"
#include "app/Sources/Render/Common/SharedScreenParts.h"
#include "app/Sources/Render/MainMenu/UITitleController.h"
#include "app/Sources/Render/PianoScreen/PianoTerminalInputs.h"
#include "app/Sources/Render/PianoScreen/UIMusicBar.h"
#include "app/Sources/Render/PianoScreen/UIMusicController.h"
#include "app/Sources/Render/PianoScreen/UIPianoController.h"
#include "app/Sources/Screen/MainMenuScreen.h"
#include "app/Sources/Utility/Renderer.h"
#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/OpenglManager.h"
#include "graphics/Sources/Screen/ScreenLoader.h"
#include "graphics/Sources/Texture.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIGenericList.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/UserInterface/UISimpleTextureComponent.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace
{
    UI::UIFrameProperties TitleFrame()
    {
        UI::UIFrameProperties frame;
        frame.FRelativePosition = float2(0.5f, 0.13f);
        frame.FRelativeOrigin = float2(0.5f, 0.5f);
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        return frame;
    }

    UI::UIFrameProperties FitFrame()
    {
        UI::UIFrameProperties frame;
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        return frame;
    }

    // Leaves parComponent, item parIndex of parList, where it is on screen:
    // outside the list, at its present absolute position and size, so that it
    // can play its exit animation in place once the list is gone. The layout
    // may be out of date (a window change since the last frame, or no frame
    // yet): it is brought up to date first, so the box is the one the next
    // frame would draw. Render thread.
    void PinOutsideList(UI::UIVerticalList* parList, UI::UIComponent* parComponent, unsigned int parIndex,
                        UI::UIFrameProperties& parFrame)
    {
        parComponent->UpdatePlacementFromRootIFN();
        // A deactivated component has no box to keep: it keeps its own frame.
        bool const placed = parComponent->HasValidPlacement();
        if (placed)
        {
            BoundingBox const& box = parComponent->GetBBox();
            parFrame.FAbsolutePosition = box.GetPosition();
            parFrame.FAbsoluteSize = box.GetSize();
        }
        parList->RemoveComponent(parComponent, parIndex);
        if (placed)
            parComponent->SetFrameProperties(parFrame);
    }
} // namespace

PianoScreen::PianoScreen(ScreenLoader* parScreenLoader, AUpdater* parUpdater)
    : Screen(parScreenLoader, ProjectScreen::Piano)
    , FScreenType(PianoScreenType::MusicGenerator)
    , FAlgoType(0)
{
    FClavina = TRACKED_NEW Clavina(parUpdater);
    FClavina->Init("Assets/Sounds");
}

PianoScreen::~PianoScreen()
{
    ASSERT_ERROR(FUIManager == nullptr);
    ASSERT_ERROR(FContentList == nullptr);
    ASSERT_ERROR(FPianoController == nullptr);
    ASSERT_ERROR(FMusicController == nullptr);
    ASSERT_ERROR(FTitleController == nullptr);
    ASSERT_ERROR(FVersion == nullptr);
    ASSERT_ERROR(FBackground == nullptr);
    ASSERT_ERROR(FBackListener == nullptr);
    ASSERT_ERROR(FBackButton == nullptr);
    ASSERT_ERROR(FMusicManager == nullptr);
    ASSERT_ERROR(FPianoTerminalInputs == nullptr);
    // The update-side objects observe the instrument: they go first.
    FPianoTerminalInputs = nullptr;
    FMusicManager = nullptr;
    FContentList = nullptr;
    FBackButton = nullptr;
    FBackListener = nullptr;
    FPianoController = nullptr;
    FMusicController = nullptr;
    FTitleController = nullptr;
    FVersion = nullptr;
    FBackground = nullptr;
    FUIManager = nullptr;
    if (FClavina != nullptr)
        FClavina->CleanUp();
    FClavina = nullptr;
}

void PianoScreen::VirtualLoad(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread)
{
    if (!ASSERT_FATAL(parUpdater != nullptr))
        return;
    if (parThread == ThreadType::Render)
        LoadRender(parRenderer);
    else if (parThread == ThreadType::Update)
        LoadUpdate(parUpdater);
}

void PianoScreen::LoadRender(ARenderer* parRenderer)
{
    if (!ASSERT_FATAL(parRenderer != nullptr))
        return;
    UI::UIManager* const uiManager = parRenderer->GetUIManager();
    if (!ASSERT_FATAL(uiManager != nullptr))
        return;
    FUIManager = uiManager;
    OpenglManager* const opengl = parRenderer->GetOpenglManager();
    WindowManager* const window = opengl != nullptr ? opengl->GetWindow() : nullptr;

    CreateBackgroundIFN(uiManager, FBackground);

    UI::UIFrameProperties listFrame;
    listFrame.FRelativePosition = float2(0.5f, 1.0f);
    listFrame.FAbsolutePosition = float2(0.0f, -100.0f);
    listFrame.FRelativeOrigin = float2(0.5f, 1.0f);
    listFrame.FHorizontalFitToContent = true;
    listFrame.FVerticalFitToContent = true;
    FContentList = TRACKED_NEW UI::UIVerticalList(listFrame, 0);

    FPianoController = TRACKED_NEW UI::UIPianoController(uiManager, FitFrame());
    FContentList->InsertComponent(FPianoController);

    if (HasMusic())
    {
        UI::UIFrameProperties musicFrame;
        musicFrame.FRelativeSize = float2(1.0f, InvalidFloat());
        musicFrame.FAbsoluteSize = float2(InvalidFloat(), 720.0f);
        FMusicController = TRACKED_NEW UI::UIMusicController(uiManager, musicFrame, window);
        FContentList->InsertComponent(FMusicController, 0);
        FContentList->InsertComponent(FMusicController->GetMusicBar());
    }
    uiManager->AddComponent(UILayer::Content, FContentList);

    CreateTitleAndVersionIFN(uiManager, FTitleController, FVersion, TitleFrame(), 1.0f);

    FBackListener = TRACKED_NEW BackButtonListener();
    refptr<UI::ColorButtonFeedback<UI::UISimpleTextureComponent>> const feedback =
        TRACKED_NEW UI::ColorButtonFeedback<UI::UISimpleTextureComponent>(
            ColorRGBAf(0xFFFFFF00u), ColorRGBAf(0xFFFFFF88u), ColorRGBAf(0xFFFFFF55u));
    UI::UIFrameProperties buttonFrame = FitFrame();
    buttonFrame.FAbsolutePosition = float2(10.0f, 10.0f);
    FBackButton = TRACKED_NEW UI::UIGenericButton<UI::UISimpleTextureComponent>(buttonFrame, window, 1, 0,
                                                                                FBackListener, feedback);
    refptr<Texture> const arrow = TRACKED_NEW Texture(Texture::PNGFile("Assets/Textures/arrow-left-bold.png"));
    FBackButton->SetComponent(TRACKED_NEW UI::UISimpleTextureComponent(UI::UIFrameProperties(), arrow, true, true));
    uiManager->AddComponent(UILayer::Back, FBackButton);
}

void PianoScreen::LoadUpdate(AUpdater* parUpdater)
{
    // Nothing is composed yet: the first piece comes in the on-load step.
    // Init binds the M key through the render thread and waits for it; the
    // render loop keeps running its priority work meanwhile.
    if (HasMusic())
    {
        FMusicManager = TRACKED_NEW Music::MusicManager(parUpdater);
        FMusicManager->SetAlgoType(FAlgoType, FSeed);
        FMusicManager->Init(FClavina);
    }
    FPianoTerminalInputs = TRACKED_NEW PianoTerminalInputs(parUpdater, FMusicManager);
}

void PianoScreen::VirtualOnScreenLoad()
{
    // The screen loader runs this step with the other loop held off, so the
    // instrument, the manager and the panels are not in use meanwhile.
    if (!ASSERT_FATAL(FClavina != nullptr))
        return;
    FClavina->SetPianoController(FPianoController);
    if (HasMusic() && FMusicManager != nullptr)
    {
        if (FMusicController != nullptr)
            FMusicManager->SetMusicController(FMusicController);
        // The first piece is composed and started before the panel can send
        // commands or seeks to it.
        FMusicManager->GenerateMusic();
        if (FMusicController != nullptr)
        {
            FMusicController->SetMusicManager(FMusicManager);
            FMusicController->SetMusicPlayer(FMusicManager->GetMusicPlayer());
        }
    }
    if (FPianoController != nullptr)
        FPianoController->SetClavina(FClavina);
}

void PianoScreen::VirtualOnScreenUnload()
{
    // Both loops are paused: nothing is drawn or stepped meanwhile.
    if (FPianoController != nullptr)
        FPianoController->SetClavina(nullptr);
    // The panels leave the list in the render half (PinPanels): this step
    // may run on the update thread, where no layout can be computed.
    if (HasMusic() && FMusicController != nullptr)
    {
        // Notices still queued for this visit change nothing from now on.
        FMusicController->DropNotices();
        FMusicController->SetMusicPlayer(nullptr);
        FMusicController->SetMusicManager(nullptr);
    }
    if (HasMusic() && FMusicManager != nullptr)
    {
        if (FMusicController != nullptr)
            FMusicManager->SetMusicController(nullptr);
        // Drops the M key, the player and the generators; the manager itself
        // goes in the update half of the unload.
        FMusicManager->Terminate();
    }
    if (FClavina != nullptr)
    {
        // First, so that the stops below, and the stop of a note held by the
        // mouse (posted above, run later on the update thread), post no
        // notice for the panel, which goes with the screen.
        FClavina->SetPianoController(nullptr);
        // The piece ends with the screen: every note the player holds starts
        // its release fade now instead of sounding on once the player is gone.
        // The instrument does it, as the player's stop would, because this
        // step may run on the render thread, where the player is not driven.
        if (HasMusic())
        {
            for (uint8_t key = 0; key < 88; ++key)
                FClavina->StopNote(key);
        }
        FClavina->SetSustain(false);
    }
}

void PianoScreen::PinPanels()
{
    // Once per visit: from the export, or from the render half of the unload
    // when the program ends and nothing is exported.
    if (FContentList == nullptr || FContentList->GetItemCount() == 0)
        return;
    UI::UIFrameProperties pinned;
    if (HasMusic() && FMusicController != nullptr)
    {
        if (UI::UIMusicBar* const bar = FMusicController->GetMusicBar())
            PinOutsideList(FContentList, bar, 2, pinned);
        PinOutsideList(FContentList, FMusicController, 0, pinned);
    }
    if (FPianoController != nullptr)
        PinOutsideList(FContentList, FPianoController, 0, pinned);
}

void PianoScreen::Export(Screen* parScreenTo, ThreadType::Type parThread)
{
    if (!ASSERT_FATAL(parScreenTo != nullptr))
        return;
    if (parScreenTo->GetID() != ProjectScreen::MainMenu)
    {
        ASSERT_ERROR(false, "Not Implemented.");
        return;
    }
    if (parThread != ThreadType::Render)
        return;
    MainMenuScreen* const menu = static_cast<MainMenuScreen*>(parScreenTo);
    menu->SetTitleController(FTitleController, Animation(AnimationType::Bezier, 500000, 800000, 0));
    menu->SetVersion(FVersion);
    menu->SetBackground(FBackground);
    PinPanels();
    if (FPianoController != nullptr)
    {
        if (FScreenLoader != nullptr)
            FScreenLoader->AddAnimated(FPianoController, ThreadType::Render);
        if (FUIManager != nullptr)
            FUIManager->AddComponent(UILayer::Content, FPianoController);
        FPianoController->StartUnloadAnimation();
    }
    if (FMusicController != nullptr)
    {
        if (FUIManager != nullptr)
        {
            FUIManager->AddComponent(UILayer::Content, FMusicController);
            if (UI::UIMusicBar* const bar = FMusicController->GetMusicBar())
                FUIManager->AddComponent(UILayer::Content, bar);
        }
        FMusicController->StartUnloadAnimation();
        if (FScreenLoader != nullptr)
            FScreenLoader->AddAnimated(FMusicController, ThreadType::Render);
    }
}

void PianoScreen::VirtualUnload(ThreadType::Type parThread)
{
    if (parThread == ThreadType::Update)
    {
        // Each unregisters itself from the update loop.
        FPianoTerminalInputs = nullptr;
        FMusicManager = nullptr;
        return;
    }
    if (parThread != ThreadType::Render)
        return;
    // Every notice of the visit for the panels has run (the screen loader's
    // drain), and the on-unload step posts none for them: they may go now.
    PinPanels();
    FContentList = nullptr;
    FBackButton = nullptr;
    FBackListener = nullptr;
    FPianoController = nullptr;
    FBackground = nullptr;
    FVersion = nullptr;
    FTitleController = nullptr;
    FMusicController = nullptr;
    FUIManager = nullptr;
}

void PianoScreen::SetTitleController(UI::UITitleController* parTitleController, Animation const& parAnimation)
{
    TakeSharedTitle(FTitleController, parTitleController, TitleFrame(), 1.0f, parAnimation, __FILE__, __LINE__);
}

void PianoScreen::SetVersion(UI::UITextComponent* parVersion)
{
    TakeSharedPart(FVersion, parVersion, "FVersion == nullptr", __FILE__, __LINE__);
}

void PianoScreen::SetBackground(UI::LinesBackgroundComponent* parBackground)
{
    TakeSharedPart(FBackground, parBackground, "FBackground == nullptr", __FILE__, __LINE__);
}

void PianoScreen::SetScreenType(PianoScreenType::Type parScreenType)
{
    ASSERT_ERROR(parScreenType < PianoScreenType::Length);
    FScreenType = parScreenType;
}

void PianoScreen::SetAlgoType(unsigned char parAlgoType, std::wstring const& parSeed)
{
    FAlgoType = parAlgoType;
    FSeed = parSeed;
}
} // namespace Global
