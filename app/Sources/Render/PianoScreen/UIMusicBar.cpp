// The progress bar: gauge, seeking and its fade.
#include "app/Sources/Render/PianoScreen/UIMusicBar.h"

#include "app/Sources/Render/PianoScreen/MusicBarPlayer.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace UI
{
    namespace
    {
        // UI units that the bar slides while it fades.
        constexpr float SlideDistance = 10.0f;
        constexpr float WheelStep = 1.0f;

        ColorRGBAf const HoverBorder(0xFFFFFF88u);
        ColorRGBAf const RestBorder(0xFFFFFF00u);
    } // namespace

    UIMusicBar::UIMusicBar(UIFrameProperties const& parFrame, UIManager* parManager)
        : UIJaugeComponent(parFrame, ColorRGBAf(0x000000FFu), ColorRGBAf(0x0088FFFFu), 1, ColorRGBAf(0x00000000u))
        , UIController(parManager)
        , AMouseButtonListener(1)
        , ACursorMoveListener(1)
        , AScrollListener(1)
        , FAnimation(AnimationType::Bezier, 500000, 300000, 0)
        , FIsDragging(false)
        , FMusicDuration(0.0f)
        , FWasPlaying(false)
        , FPausesAwaited(0)
        , FTimer(0.0f)
    {
        SetTransparency(0.0f);
    }

    UIMusicBar::~UIMusicBar()
    {
        FMusicPlayer = nullptr;
        FTimerSynchroItem = nullptr;
    }

    void UIMusicBar::SetMusicDuration(float parSeconds)
    {
        FMusicDuration = parSeconds;
    }

    void UIMusicBar::SetTimer(float parSeconds)
    {
        FTimer = parSeconds;
        // No piece yet (duration 0): an empty gauge, never a division by 0.
        SetValue(FMusicDuration > 0.0f ? parSeconds / FMusicDuration : 0.0f);
    }

    void UIMusicBar::SetMusicPlayer(Music::MusicPlayer* parPlayer)
    {
        SetPlayerLink(parPlayer != nullptr ? TRACKED_NEW MusicBarPlayer(parPlayer) : nullptr);
    }

    void UIMusicBar::SetPlayerLink(IMusicBarPlayer* parPlayer)
    {
        FMusicPlayer = nullptr;
        FPausesAwaited = 0;
        if (parPlayer == nullptr)
        {
            FTimerSynchroItem = nullptr;
            return;
        }
        ASSERT_WARNING(FTimerSynchroItem == nullptr);
        FTimerSynchroItem = parPlayer;
        FMusicPlayer = parPlayer;
    }

    void UIMusicBar::OnMusicPlayed()
    {
        if (FPausesAwaited == 0)
            GiveWayToPlay();
    }

    void UIMusicBar::GiveWayToPlay()
    {
        // A drag seeks a piece that stands still. Once the piece plays from
        // elsewhere (a new piece, a replay, Space) the drag would jump it
        // about as it plays, and the release would pause a piece that plays
        // already: the drag ends here and leaves nothing to continue.
        FWasPlaying = false;
        FIsDragging = false;
    }

    void UIMusicBar::OnMusicPaused()
    {
        if (FPausesAwaited > 0)
            --FPausesAwaited;
    }

    float UIMusicBar::SeekTime(float2 const& parPosition) const
    {
        BoundingBox const& box = FBoundingBox;
        float const width = box.GetSize().x();
        float ratio = width > 0.0f ? (parPosition.x() - box.GetPosition().x()) / width : 0.0f;
        if (!(ratio >= 0.0f))
            ratio = 0.0f;
        else if (ratio > 1.0f)
            ratio = 1.0f;
        float const time = FMusicDuration * ratio;
        return time >= 0.0f ? time : 0.0f;
    }

    void UIMusicBar::Seek(float2 const& parPosition)
    {
        if (!ASSERT_FATAL(FTimerSynchroItem != nullptr))
            return;
        FTimerSynchroItem->SetTime(SeekTime(parPosition));
    }

    void UIMusicBar::ShowHover(bool parInside)
    {
        SetTransparency(parInside ? 0.75f : 0.5f);
        SetBorderColor(parInside ? HoverBorder : RestBorder);
    }

    void UIMusicBar::VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction)
    {
        if (FTimerSynchroItem == nullptr || parButton != GLFW_MOUSE_BUTTON_LEFT)
            return;
        if (parAction == GLFW_RELEASE)
            OnRelease(parPosition);
        else if (parAction == GLFW_PRESS && FBoundingBox.IsPositionInBox(parPosition))
            OnPress(parPosition);
    }

    void UIMusicBar::OnPress(float2 const& parPosition)
    {
        FIsDragging = true;
        SetTransparency(1.0f);
        SetBorderColor(HoverBorder);
        Seek(parPosition);
        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        if (FMusicPlayer->IsPlaying())
        {
            FMusicPlayer->PostPlayPause();
            FWasPlaying = true;
            ++FPausesAwaited;
        }
    }

    void UIMusicBar::OnRelease(float2 const& parPosition)
    {
        FIsDragging = false;
        ShowHover(FBoundingBox.IsPositionInBox(parPosition));
        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        // The pause that the press posted may not have run yet (a click
        // handled within one frame): the player still reads as playing. The
        // update thread runs pause, seek and continue in order, so the
        // continue is posted whatever the flag says now.
        if (FWasPlaying)
        {
            FMusicPlayer->PostPlayPause();
            FWasPlaying = false;
        }
    }

    void UIMusicBar::VirtualOnCursorMoveEvent(float2 const&, float2 const& parCurrent)
    {
        if (FTimerSynchroItem == nullptr)
            return;
        // The player's flag tells of a play a frame before its notice does.
        // It plays with no pause of the bar's on its way: the piece was
        // started from elsewhere, not by this drag.
        if (FIsDragging && FPausesAwaited == 0 && FMusicPlayer != nullptr && FMusicPlayer->IsPlaying())
            GiveWayToPlay();
        if (!FIsDragging)
        {
            ShowHover(FBoundingBox.IsPositionInBox(parCurrent));
            return;
        }
        Seek(parCurrent);
    }

    void UIMusicBar::VirtualOnScrollEvent(ScrollEvent& parEvent)
    {
        if (FTimerSynchroItem == nullptr || !FBoundingBox.IsPositionInBox(parEvent.position) ||
            parEvent.offset.y() == 0.0f)
            return;
        float time = FTimer + (parEvent.offset.y() > 0.0f ? WheelStep : -WheelStep);
        if (!(time >= 0.0f))
            time = 0.0f;
        else if (time > FMusicDuration)
            time = FMusicDuration;
        FTimerSynchroItem->SetTime(time);
    }

    void UIMusicBar::VirtualUpdate()
    {
        RunFade(FAnimation, FadeStart::Now, [this](float parValue) {
            SetTransparency(0.5f * parValue);
            InvalidatePosition();
        });
    }

    void UIMusicBar::VirtualUpdatePlacement()
    {
        UIContainer::VirtualUpdatePlacement();
        ContentModified();
    }

    void UIMusicBar::VirtualUpdateContent()
    {
        if (FAnimation.GetState() == AnimationState::Running)
        {
            float2 const position = GetPosition();
            SetPosition(float2(position.x(), position.y() + (1.0f - FAnimation.GetValue()) * -SlideDistance));
        }
        UIComponent::VirtualUpdateContent();
    }

    void UIMusicBar::StartUnloadAnimation()
    {
        TurnBack(FAnimation, RewindAnimation::Mirror);
    }
} // namespace UI
} // namespace Global
