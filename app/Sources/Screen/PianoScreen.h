// The piano screen: the sampled piano as a drawn keyboard and, for generated
// music, the music panel above it where the piece falls onto the keys.
//
// The screen owns the piano instrument for the whole run (created and its 88
// samples loaded at start-up) and, on each visit, builds its UI on the render
// thread and its music manager and terminal key reader on the update thread;
// the on-load step connects them and starts the first piece.
// The title, the version text and the lines background come from the main
// menu and go back to it when the screen is left.
#pragma once

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Render/PianoScreen/UIMusicController.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/Screen/Screen.h"
#include "utility/Sources/SmartPointer.h"

#include <string>

namespace Global
{
class BackButtonListener;
class PianoTerminalInputs;
namespace Music
{
    class MusicManager;
}
namespace UI
{
    class LinesBackgroundComponent;
    class UIManager;
    class UIMusicController;
    class UIPianoController;
    class UISimpleTextureComponent;
    class UITextComponent;
    class UITitleController;
    class UIVerticalList;
    template <typename T>
    class UIGenericButton;
} // namespace UI

// What a visit of the piano screen shows, chosen on the main menu.
namespace PianoScreenType
{
    enum Type : int
    {
        MusicGenerator = 0, // generated music above the piano
        PianoOnly = 1,      // the piano alone
        Length = 2
    };
} // namespace PianoScreenType

class PianoScreen : public Screen
{
public:
    // Main thread at start-up, before the update thread runs: creates the
    // instrument (the program's first updatable) and loads its samples.
    PianoScreen(ScreenLoader* parScreenLoader, AUpdater* parUpdater);
    // Main thread at shutdown, after both loops have ended.
    ~PianoScreen() override;

    void Export(Screen* parScreenTo, ThreadType::Type parThread) override;

    // Render thread, from the main menu's export, in this order.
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
    void LoadRender(ARenderer* parRenderer);
    void LoadUpdate(AUpdater* parUpdater);
    // Render thread: the panels leave the list where they are on screen.
    void PinPanels();
    bool HasMusic() const { return FScreenType == PianoScreenType::MusicGenerator; }

    PianoScreenType::Type FScreenType;
    scopedptr<Clavina> FClavina;
    scopedptr<Music::MusicManager> FMusicManager;
    unsigned char FAlgoType;
    std::wstring FSeed;
    scopedptr<PianoTerminalInputs> FPianoTerminalInputs;
    safeptr<UI::UIManager> FUIManager;
    scopedptr<UI::UIVerticalList> FContentList;
    refptr<UI::UIPianoController> FPianoController;
    refptr<UI::UIMusicController> FMusicController;
    refptr<UI::UITitleController> FTitleController;
    refptr<UI::UITextComponent> FVersion;
    refptr<UI::LinesBackgroundComponent> FBackground;
    scopedptr<BackButtonListener> FBackListener;
    scopedptr<UI::UIGenericButton<UI::UISimpleTextureComponent>> FBackButton;
};
} // namespace Global
