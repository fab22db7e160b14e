// The placeholder piano screen.
#include "app/Sources/Screen/PianoScreenPlaceholder.h"

#include "app/Sources/Screen/MainMenuScreen.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
// Creates the instrument and loads its samples from Assets/Sounds at start-up, so it exists before
// any visit; the screen type starts as MusicGenerator and the algorithm as 0 until the menu sets
// them.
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
    // The shared parts are expected back with the menu, or released in the render half of the
    // unload, before shutdown.
    ASSERT_ERROR(FTitleController == nullptr);
    ASSERT_ERROR(FVersion == nullptr);
    ASSERT_ERROR(FBackground == nullptr);
    // The instrument gets its CleanUp call before it is dropped.
    if (FClavina != nullptr)
        FClavina->CleanUp();
    FClavina = nullptr;
    FTitleController = nullptr;
    FVersion = nullptr;
    FBackground = nullptr;
}

// Nothing is built on either thread: only the updater is checked.
void PianoScreen::VirtualLoad(AUpdater* parUpdater, ARenderer*, ThreadType::Type)
{
    ASSERT_FATAL(parUpdater != nullptr);
}

void PianoScreen::VirtualOnScreenLoad() {}

void PianoScreen::VirtualOnScreenUnload()
{
    // Releases the sustain so that it does not stay held into the next visit.
    if (FClavina != nullptr)
        FClavina->SetSustain(false);
}

void PianoScreen::VirtualUnload(ThreadType::Type parThread)
{
    // Only the render half of the unload has anything to release.
    if (parThread != ThreadType::Render)
        return;
    // Whatever was not handed back goes with this screen.
    FBackground = nullptr;
    FVersion = nullptr;
    FTitleController = nullptr;
}

void PianoScreen::Export(Screen* parScreenTo, ThreadType::Type parThread)
{
    if (!ASSERT_FATAL(parScreenTo != nullptr))
        return;
    // Only the main menu can receive the shared parts; any other target is reported and nothing is
    // handed over.
    if (!ASSERT_ERROR(parScreenTo->GetID() == ProjectScreen::MainMenu, "Not Implemented."))
        return;
    if (parThread != ThreadType::Render)
        return;
    MainMenuScreen* const menu = static_cast<MainMenuScreen*>(parScreenTo);
    menu->SetTitleController(FTitleController, Animation(AnimationType::Bezier, 500000, 800000, 0));
    menu->SetVersion(FVersion);
    menu->SetBackground(FBackground);
}

void PianoScreen::SetTitleController(UI::UITitleController* parTitleController, Animation const& parAnimation)
{
    // A title still held is reported, then replaced.
    ASSERT_WARNING(FTitleController == nullptr);
    FTitleController = parTitleController;
    if (!ASSERT_FATAL(FTitleController != nullptr))
        return;
    UI::UIFrameProperties frame;
    frame.FRelativePosition = float2(0.5f, 0.13f);
    frame.FRelativeOrigin = float2(0.5f, 0.5f);
    frame.FHorizontalFitToContent = true;
    frame.FVerticalFitToContent = true;
    // Glides the title to a content-fitted frame centred on relative position (0.5, 0.13), at
    // scale 1, with the animation the menu passed in.
    FTitleController->StartAnimation(frame, 1.0f, parAnimation);
}

void PianoScreen::SetVersion(UI::UITextComponent* parVersion)
{
    ASSERT_WARNING(FVersion == nullptr);
    FVersion = parVersion;
}

void PianoScreen::SetBackground(UI::LinesBackgroundComponent* parBackground)
{
    ASSERT_WARNING(FBackground == nullptr);
    FBackground = parBackground;
}

void PianoScreen::SetScreenType(PianoScreenType::Type parScreenType)
{
    ASSERT_ERROR(parScreenType < PianoScreenType::Length);
    FScreenType = parScreenType;
}

void PianoScreen::SetAlgoType(unsigned char parAlgoType, std::wstring const& parSeed)
{
    // Only stored and read back through the getters: nothing here composes music.
    FAlgoType = parAlgoType;
    FSeed = parSeed;
}
} // namespace Global
