// The music panel of the piano screen: the music view, the transport row,
// the "Music Infos" button and box, the speed and timer labels, and the
// progress bar (placed by the piano screen). It is the one object through
// which the player and the music manager report to the UI; it hides the
// controls after 1 s and the cursor after 1.5 s without mouse activity, and
// fades its parts in and out.
//
// Render thread, except GetSizeInBeats (any thread) and SetMusicPlayer /
// SetMusicManager (the piano screen's load and unload steps, loops paused).
#pragma once

#include "app/Sources/Music/IMusicPanel.h"
#include "app/Sources/Render/PianoScreen/UIMusicBar.h"
#include "app/Sources/Render/PianoScreen/UIMusicComponent.h"
#include "app/Sources/Render/PianoScreen/UIMusicInfosController.h"
#include "app/Sources/Render/PianoScreen/UIMusicPlayer.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIContainer.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "utility/Sources/Timer.h"

namespace Global
{
class WindowManager;
namespace Music
{
    class MusicManager;
    class MusicPlayer;
} // namespace Music

namespace UI
{
    class UIManager;

    class UIMusicController : public UIContainer,
                              public UIController,
                              public ACursorMoveListener,
                              public AMouseButtonListener,
                              public IAnimated,
                              public Music::IMusicPanel
    {
    public:
        UIMusicController(UIManager* parManager, UIFrameProperties const& parProperties, WindowManager* parWindow);
        ~UIMusicController() override;

        // The notices of the player and the music manager.
        void SetMusic(Music::PlayerStatesSnapshot parMusic) override;
        void SetTempo(uint8_t parTempo) override;
        void SetSizeInBeats(float parSizeInBeats) override;
        float GetSizeInBeats() const override;
        void SetTimer(float parSeconds) override;
        void StopMusic() override;
        void PlayMusic() override;
        void PauseMusic() override;
        void SetSpeed(float parSpeed) override;
        void SetMusicInfos(std::wstring const& parInfos) override;

        void SetMusicPlayer(Music::MusicPlayer* parPlayer);
        void SetMusicManager(Music::MusicManager* parManager);
        UIMusicBar* GetMusicBar() const { return FMusicBar.Get(); }

        // From now on the player's and the manager's notices are dropped:
        // the piano screen calls it in its on-unload step (loops paused), so
        // that notices still queued for this visit change nothing while the
        // panel fades out. The exit calls it too.
        void DropNotices() { FDropNotices = true; }
        bool DropsNotices() const { return FDropNotices; }
        void StartUnloadAnimation();
        bool HasStopped() const override;

        UIMusicComponent* GetMusicComponent() const { return FMusicComponent.Get(); }
        UIMusicPlayer* GetTransportRow() const { return FMusicPlayer.Get(); }
        UIMusicInfosController* GetMusicInfosController() const { return FMusicInfosController.Get(); }
        UITextComponent* GetSpeedText() const { return FSpeedText.Get(); }
        UITextComponent* GetTimerText() const { return FTimerText.Get(); }
        bool IsPlayerDisabled() const { return FPlayerDisabled; }
        bool IsCursorHidden() const { return FCursorHidden; }

    protected:
        void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) override;
        void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override;
        void VirtualUpdate() override;

    private:
        void UpdateTimerText();
        void EnablePlayerIFN();
        void DisablePlayer();
        void OnMouseActivity(float2 const& parPosition);
        void UpdateAutoHide();
        void UpdateFades();

        scopedptr<UIMusicComponent> FMusicComponent;
        scopedptr<UIMusicBar> FMusicBar;
        scopedptr<UIMusicPlayer> FMusicPlayer;
        scopedptr<UIMusicInfosController> FMusicInfosController;
        scopedptr<UITextComponent> FSpeedText;
        scopedptr<UITextComponent> FTimerText;
        float FMusicDuration;
        float FCurrentTime;
        safeptr<WindowManager> FWindow;
        float FHideDelay;
        Timer FIdleTimer;
        bool FCursorHidden;
        bool FPlayerDisabled;
        bool FMouseOverControls;
        // A piece was set: the timer label is written from then on.
        bool FHasMusic;
        bool FDropNotices;
        Animation FTimerTextAnimation;
        Animation FViewAnimation;
    };
} // namespace UI
} // namespace Global
