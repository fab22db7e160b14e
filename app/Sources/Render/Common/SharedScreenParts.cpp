// The parts both screens share: their creation and the title's hand-over.
#include "app/Sources/Render/Common/SharedScreenParts.h"

#include "app/Sources/Utility/UILayers.h"
#include "app/Sources/Utility/Version.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/TextProperties.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/NewOverload.h"

#include <sstream>

namespace Global
{
// A background that was handed over is kept. Its timer therefore continues, and the lines run on
// from the previous screen.
void CreateBackgroundIFN(UI::UIManager* parUIManager, refptr<UI::LinesBackgroundComponent>& parBackground)
{
    if (parBackground != nullptr)
        return;
    UI::UIFrameProperties frame;
    // A relative position of (0, 0) and a relative size of (1, 1) cover the whole parent.
    frame.FRelativePosition = float2(0.0f, 0.0f);
    frame.FRelativeSize = float2(1.0f, 1.0f);
    parBackground = TRACKED_NEW UI::LinesBackgroundComponent(frame);
    parUIManager->AddComponent(UILayer::Back, parBackground);
}

// The title and the version text are checked separately, so a screen handed only one of them still
// creates the other.
void CreateTitleAndVersionIFN(UI::UIManager* parUIManager, refptr<UI::UITitleController>& parTitle,
                              refptr<UI::UITextComponent>& parVersion, UI::UIFrameProperties const& parTitleFrame,
                              float parTitleScale)
{
    if (parTitle == nullptr)
    {
        parTitle = TRACKED_NEW UI::UITitleController(parUIManager, parTitleFrame, parTitleScale);
        // The title is added before the version text, and both go to the same layer.
        parUIManager->AddComponent(UILayer::Title, parTitle);
    }
    if (parVersion == nullptr)
    {
        parVersion = CreateVersionText();
        parUIManager->AddComponent(UILayer::Title, parVersion);
    }
}

UI::UITextComponent* CreateVersionText()
{
    std::wostringstream version;
    version << GetVersionTitle().c_str() << " by Orvanel";
    TextProperties text;
    text.FText = version.str();
    // Without a font manager, the text gets a null font.
    Font* const font = FontManager::HasInstance() ? FontManager::GetInstance()->GetFont("Arial", 1) : nullptr;
    text.FFont = FontProperties(font, 12, FontSize::Pixels);
    text.FColor = ColorRGBAu(0x000000FFu);
    text.FKerning = true;
    ParagraphProperties const paragraph;
    UI::UIFrameProperties frame;
    frame.FRelativePosition = float2(0.0f, 1.0f);
    frame.FAbsolutePosition = float2(5.0f, -5.0f);
    // The relative position and the relative origin are both (0, 1), so the text's corner sits on
    // the parent's corner; the absolute offset then moves it from there.
    frame.FRelativeOrigin = float2(0.0f, 1.0f);
    return TRACKED_NEW UI::UITextComponent(frame, text, paragraph);
}

// If parGiven is null, parHeld ends up null. That case is reported as Fatal, and no glide is
// started.
void TakeSharedTitle(refptr<UI::UITitleController>& parHeld, UI::UITitleController* parGiven,
                     UI::UIFrameProperties const& parFrame, float parScale, Animation const& parAnimation,
                     char const* parFile, unsigned int parLine)
{
    // The condition names the member FTitleController, which is the text the warning shows.
    TakeSharedPart(parHeld, parGiven, "FTitleController == nullptr", parFile, parLine);
    if (parHeld == nullptr)
    {
        Assert::MyAssert("Fatal", "FTitleController != nullptr", parFile, parLine, std::string());
        return;
    }
    parHeld->StartAnimation(parFrame, parScale, parAnimation);
}
} // namespace Global
