// What the main menu and the piano screen share: the title, the version text
// and the lines background exist once and travel between the two screens.
// The first screen loaded creates them; the screen being left hands them to
// the next through the next screen's setters, which take them with the
// helpers below. Render thread only.
#pragma once

#include "app/Sources/Render/Common/LinesBackgroundComponent.h"
#include "app/Sources/Render/MainMenu/UITitleController.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/UserInterface/UIComponent.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/SmartPointer.h"

#include <string>

namespace Global
{
namespace UI
{
    class UIManager;
}

// A screen's render load: when no background was handed over, creates one
// over the whole UI space into parBackground and adds it to the back layer.
void CreateBackgroundIFN(UI::UIManager* parUIManager, refptr<UI::LinesBackgroundComponent>& parBackground);

// A screen's render load: when no title was handed over, creates one at
// parTitleFrame and parTitleScale into parTitle; when no version text was,
// creates one into parVersion. Each new one is added to the title layer, the
// title first.
void CreateTitleAndVersionIFN(UI::UIManager* parUIManager, refptr<UI::UITitleController>& parTitle,
                              refptr<UI::UITextComponent>& parVersion, UI::UIFrameProperties const& parTitleFrame,
                              float parTitleScale);

// A new version text, "Clavina v0.1.1 by Orvanel" in bold Arial of 12 pixels,
// its bottom left corner 5 units right of and 5 units above the bottom left
// corner of the UI space.
UI::UITextComponent* CreateVersionText();

// A setter's hand-over: parHeld takes parGiven. The screen holds none when it
// is handed one; one still held is reported (Warning, parCondition: the
// member's check, such as "FVersion == nullptr") and let go. The report names
// the setter's own place, parFile and parLine.
template <typename T>
void TakeSharedPart(refptr<T>& parHeld, T* parGiven, char const* parCondition, char const* parFile,
                    unsigned int parLine)
{
    if (parHeld != nullptr)
        Assert::MyAssert("Warning", parCondition, parFile, parLine, std::string());
    parHeld = parGiven;
}

// The title's hand-over: taken as above (the member is FTitleController),
// then it glides to parFrame and parScale, the receiving screen's place and
// scale, with parAnimation. An empty title is reported (Fatal), also at the
// setter's place.
void TakeSharedTitle(refptr<UI::UITitleController>& parHeld, UI::UITitleController* parGiven,
                     UI::UIFrameProperties const& parFrame, float parScale, Animation const& parAnimation,
                     char const* parFile, unsigned int parLine);
} // namespace Global
