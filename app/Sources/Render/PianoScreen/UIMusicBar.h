// The progress bar of the piano screen: a gauge of the play time that seeks
// on a click, keeps seeking while dragged (a playing piece pauses meanwhile
// and goes on at the release; a piece started from elsewhere meanwhile ends
// the drag), and steps one second per wheel turn. It fades and slides in when
// shown and out when the screen is left.
//
// Render thread only, except SetMusicPlayer (see below).
#pragma once

#include "app/Sources/Render/PianoScreen/IMusicBarPlayer.h"
#include "app/Sources/Render/PianoScreen/UIJaugeComponent.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIController.h"

namespace Global
{
namespace Music
{
    class MusicPlayer;
}

namespace UI
{
    class UIManager;

    class UIMusicBar : public UIJaugeComponent,
                       public UIController,
                       public AMouseButtonListener,
                       public ACursorMoveListener,
                       public AScrollListener
    {
    public:
        UIMusicBar(UIFrameProperties const& parFrame, UIManager* parManager);
        ~UIMusicBar() override;

        // Seconds; the gauge shows it from the next SetTimer.
        void SetMusicDuration(float parSeconds);
        // The play time in seconds (negative during the lead-in).
        void SetTimer(float parSeconds);
        // The player behind the bar (null: none). Called in the piano
        // screen's on-load and on-unload steps while both loops are paused.
        void SetMusicPlayer(Music::MusicPlayer* parPlayer);
        // The same with the link to the player given whole; the bar owns it.
        void SetPlayerLink(IMusicBarPlayer* parPlayer);
        // The player reports that the piece plays again: a drag ends and a
        // later release has nothing to continue. Not while a pause that the
        // bar posted has not reported yet: notices come in the order the
        // update thread posted them, so such a play was posted before that
        // pause ran (Space resumed the piece just before the press) and is
        // older than the press.
        void OnMusicPlayed();
        // The player reports a pause (the bar's own, or any other).
        void OnMusicPaused();
        void StartUnloadAnimation();
        bool HasStopped() const { return FAnimation.GetState() == AnimationState::Stopped; }

        bool IsDragging() const { return FIsDragging; }
        bool WasPlaying() const { return FWasPlaying; }
        float GetTimer() const { return FTimer; }
        // The time that a cursor at parPosition seeks to.
        float SeekTime(float2 const& parPosition) const;

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualUpdate() override;
        void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) override;
        void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override;
        void VirtualOnScrollEvent(ScrollEvent& parEvent) override;

    private:
        void OnPress(float2 const& parPosition);
        void OnRelease(float2 const& parPosition);
        void Seek(float2 const& parPosition);
        // Hover look inside the bar, rest look outside.
        void ShowHover(bool parInside);
        // The piece plays without the bar's continue: ends the drag.
        void GiveWayToPlay();

        Animation FAnimation;
        bool FIsDragging;
        float FMusicDuration;
        // Observes what FTimerSynchroItem owns.
        safeptr<IMusicBarPlayer> FMusicPlayer;
        bool FWasPlaying;
        // Pauses posted by presses whose notice has not come back yet.
        unsigned FPausesAwaited;
        float FTimer;
        // The seek channel with the player behind it; exists exactly while a
        // player is set.
        scopedptr<IMusicBarPlayer> FTimerSynchroItem;
    };
} // namespace UI
} // namespace Global
