// The main menu (screen 1): the lines background, the gliding title, the
// version text, the seed entry and the three sliding buttons "Random",
// "Pattern Repeat" and "Piano Only". A button stores the kind of piano screen
// and the algorithm chosen and asks the loader for the piano screen; the
// title, the version text and the background travel to the piano screen and
// back. Everything it does happens on the render thread.
#pragma once

#include "app/Sources/Render/Common/LinesBackgroundComponent.h"
#include "app/Sources/Render/MainMenu/UIMainMenuButton.h"
#include "app/Sources/Render/MainMenu/UISeedTextEntry.h"
#include "app/Sources/Render/MainMenu/UITitleController.h"
#include "app/Sources/Screen/PianoScreen.h"
#include "graphics/Sources/Screen/Screen.h"
#include "graphics/Sources/UserInterface/UIButton.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"

#include <string>

namespace Global
{
class MainMenuScreen : public Screen, public UI::UIButtonListener
{
public:
    explicit MainMenuScreen(ScreenLoader* parScreenLoader);
    ~MainMenuScreen() override;

    void Export(Screen* parScreenTo, ThreadType::Type parThread) override;

    // Render thread, from the piano screen's export: the shared components
    // come back before this screen's next load.
    void SetTitleController(UI::UITitleController* parTitleController, Animation const& parAnimation);
    void SetVersion(UI::UITextComponent* parVersion);
    void SetBackground(UI::LinesBackgroundComponent* parBackground);

    // For the tests.
    UI::UIMainMenuButton* GetButton(int parIndex) const;
    UI::UISeedTextEntry* GetTextEntry() const { return FTextEntry.Get(); }
    UI::UITitleController* GetTitleController() const { return FTitleController.Get(); }
    UI::UITextComponent* GetVersion() const { return FVersion.Get(); }
    UI::LinesBackgroundComponent* GetBackground() const { return FBackground.Get(); }
    PianoScreenType::Type GetScreenType() const { return FScreenType; }
    unsigned char GetAlgoType() const { return FAlgoType; }
    std::wstring const& GetSeed() const { return FSeed; }

protected:
    void VirtualLoad(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread) override;
    void VirtualOnScreenLoad() override;
    void VirtualOnScreenUnload() override;
    void VirtualUnload(ThreadType::Type parThread) override;
    // Render thread, from mouse input.
    void VirtualOnCall(int parCallId) override;

private:
    scopedptr<UI::ColorButtonFeedback<UI::UIRectangle>> FButtonFeedback;
    refptr<UI::UIMainMenuButton> FButton;
    refptr<UI::UIMainMenuButton> FButton2;
    refptr<UI::UIMainMenuButton> FButton3;
    scopedptr<UI::UISeedTextEntry> FTextEntry;
    std::wstring FSeed;
    refptr<UI::UITitleController> FTitleController;
    refptr<UI::UITextComponent> FVersion;
    refptr<UI::LinesBackgroundComponent> FBackground;
    PianoScreenType::Type FScreenType;
    unsigned char FAlgoType;
    // Set by the first button call of a visit: later calls are ignored until
    // the next load, so one visit requests one piano screen.
    bool FScreenRequested;
};
} // namespace Global
