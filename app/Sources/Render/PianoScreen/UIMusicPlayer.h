// The transport row of the music panel: eight icon buttons (play or pause,
// stop, replay, regenerate, go back, slow down, reset speed, speed up), each
// with a key and a hint, that send the player's commands to the update
// thread. The first button shows the command its next press gives. The row
// fades and slides in and out. Render thread only.
#pragma once

#include "app/Sources/Music/MusicCommands.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/Texture.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIGenericList.h"
#include "graphics/Sources/UserInterface/UIHintManager.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UISimpleTextureComponent.h"

#include <string>

namespace Global
{
class WindowManager;
namespace Music
{
    class MusicManager;
}

namespace UI
{
    class UIManager;

    // The icon of the play/pause button once a command is given.
    struct PlayPauseIcon
    {
        enum Type
        {
            Unchanged = 0,
            Play = 1,
            Pause = 2
        };
        // parPlaying: the player's flag when the command is given.
        static Type After(int parCommand, bool parPlaying);
    };

    class UIMusicPlayerButton : public UIGenericButton<UISimpleTextureComponent>
    {
    public:
        // Input layer 0; the call id is the command. parHintManager may be
        // null (no hint then).
        UIMusicPlayerButton(UIHintManager* parHintManager, UIFrameProperties const& parFrame, WindowManager* parWindow,
                            Music::MusicInputAction::Type parCommand, UIButtonListener* parListener,
                            ColorButtonFeedback<UISimpleTextureComponent> const* parFeedback, Texture* parTexture,
                            std::wstring const& parHint);
        ~UIMusicPlayerButton() override;

        void SetTexture(Texture* parTexture);
        Texture* GetTexture() const;

    private:
        scopedptr<UIHintHandler> FHintHandler;
    };

    class UIMusicPlayer : public UIHorizontalList, public UIController, public UIButtonListener
    {
    public:
        static constexpr unsigned int ButtonNb = 8;

        UIMusicPlayer(UIManager* parManager, UIFrameProperties const& parFrame, WindowManager* parWindow);
        ~UIMusicPlayer() override;

        // Null until the first piece is composed, and again once the screen is left.
        void SetMusicManager(Music::MusicManager* parMusicManager);
        void OnMusicPaused();
        void OnMusicPlayed();
        // Fades in, or out; the buttons work either way.
        void Enable();
        void Disable();
        // For good: clicks and keys no longer send anything.
        void DisableButtons();

        UIMusicPlayerButton* GetButton(unsigned int parIndex) const;
        Texture* GetPlayTexture() const { return FPlayTexture.Get(); }
        Texture* GetPauseTexture() const { return FPauseTexture.Get(); }

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdate() override;
        void VirtualOnCall(int parCommand) override;

    private:
        // The button members in row order.
        scopedptr<UIMusicPlayerButton>& Slot(unsigned int parIndex);

        scopedptr<ColorButtonFeedback<UISimpleTextureComponent>> FButtonFeedback;
        Animation FAnimation;
        scopedptr<UIRectangle> FBackgroundRectangle;
        scopedptr<UIMusicPlayerButton> FPlayPauseButton;
        scopedptr<UIMusicPlayerButton> FStopButton;
        scopedptr<UIMusicPlayerButton> FReplayButton;
        scopedptr<UIMusicPlayerButton> FRegenButton;
        scopedptr<UIMusicPlayerButton> FGoBackButton;
        scopedptr<UIMusicPlayerButton> FSlowDownButton;
        scopedptr<UIMusicPlayerButton> FResetSpeedButton;
        scopedptr<UIMusicPlayerButton> FSpeedUpButton;
        refptr<Texture> FPlayTexture;
        refptr<Texture> FPauseTexture;
        safeptr<Music::MusicManager> FMusicManager;
    };
} // namespace UI
} // namespace Global
