// Placeholder of the piano screen, until its panels exist: the smallest
// screen the main menu can move to. It owns the piano instrument for the
// whole run (created and its 88 samples loaded at start-up, as the piano
// screen will), takes the title, the version text and the background from
// the main menu with the chosen screen type, algorithm and seed, shows them,
// and hands them back when Escape returns to the menu. It draws no keyboard
// and plays no music.
#pragma once

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Render/Common/LinesBackgroundComponent.h"
#include "app/Sources/Render/MainMenu/UITitleController.h"
#include "graphics/Sources/Screen/Screen.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"

#include <string>

namespace Global
{
namespace PianoScreenType
{
    enum Type : int
    {
        MusicGenerator = 0,
        PianoOnly = 1,
        Length = 2
    };
} // namespace PianoScreenType

class PianoScreen : public Screen
{
public:
    // Main thread at start-up: creates the piano and loads its samples.
    PianoScreen(ScreenLoader* parScreenLoader, AUpdater* parUpdater);
    ~PianoScreen() override;

    void Export(Screen* parScreenTo, ThreadType::Type parThread) override;

    // Render thread, from the main menu's export.
    void SetTitleController(UI::UITitleController* parTitleController, Animation const& parAnimation);
    void SetVersion(UI::UITextComponent* parVersion);
    void SetBackground(UI::LinesBackgroundComponent* parBackground);
    void SetScreenType(PianoScreenType::Type parScreenType);
    void SetAlgoType(unsigned char parAlgoType, std::wstring const& parSeed);

    PianoScreenType::Type GetScreenType() const { return FScreenType; }
    unsigned char GetAlgoType() const { return FAlgoType; }
    std::wstring const& GetSeed() const { return FSeed; }
    Clavina* GetClavina() const { return FClavina.Get(); }

protected:
    void VirtualLoad(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread) override;
    void VirtualOnScreenLoad() override;
    void VirtualOnScreenUnload() override;
    void VirtualUnload(ThreadType::Type parThread) override;

private:
    PianoScreenType::Type FScreenType;
    scopedptr<Clavina> FClavina;
    unsigned char FAlgoType;
    std::wstring FSeed;
    refptr<UI::UITitleController> FTitleController;
    refptr<UI::UITextComponent> FVersion;
    refptr<UI::LinesBackgroundComponent> FBackground;
};
} // namespace Global
