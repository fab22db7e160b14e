// The music panel: its children, the player's notices, auto-hide and fades.
#include "app/Sources/Render/PianoScreen/UIMusicController.h"

#include "app/Sources/Render/PianoScreen/MusicPanelTexts.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    namespace
    {
        // At the initial tempo of 60 beats per minute, the view shows 6 seconds.
        constexpr float VisibleBeats = 6.0f;
        // The cursor hides this long after the controls.
        constexpr float CursorHideExtra = 0.5f;

        // Returns null when no font manager exists. The label is then built with a null font.
        Font* GetFont(char const* parName, int parStyle)
        {
            if (!ASSERT_FATAL(FontManager::HasInstance()))
                return nullptr;
            return FontManager::GetInstance()->GetFont(parName, parStyle);
        }

        // White text with a black 1-pixel outline, right-aligned.
        UITextComponent* MakeLabel(UIFrameProperties const& parFrame, int parStyle, unsigned int parPixels,
                                   MyVector<std::uint32_t, 4> const& parMargin)
        {
            TextProperties text;
            text.FFont = FontProperties(GetFont("Arial", parStyle), parPixels, FontSize::Pixels);
            text.FColor = ColorRGBAu(0xFFFFFFFFu);
            text.FKerning = true;
            text.FBorder = BorderProperties(1, ColorRGBAu(0x000000FFu));
            ParagraphProperties paragraph;
            paragraph.FParagraphStyle = ParagraphStyle::Right;
            paragraph.FPixelMargin = parMargin;
            return TRACKED_NEW UITextComponent(parFrame, text, paragraph);
        }
    } // namespace

    // FHideDelay is the controls' idle limit in seconds. The cursor limit is that value plus
    // CursorHideExtra.
    UIMusicController::UIMusicController(UIManager* parManager, UIFrameProperties const& parProperties,
                                         WindowManager* parWindow)
        : UIContainer(parProperties)
        , UIController(parManager)
        , ACursorMoveListener(1)
        , AMouseButtonListener(1)
        , FMusicDuration(0.0f)
        , FCurrentTime(0.0f)
        , FWindow(parWindow)
        , FHideDelay(1.0f)
        , FCursorHidden(false)
        , FPlayerDisabled(false)
        , FMouseOverControls(false)
        , FHasMusic(false)
        , FDropNotices(false)
        , FTimerTextAnimation(AnimationType::Bezier, 500000, 500000, 0)
        , FViewAnimation(AnimationType::Linear, 1000000, 0, 0)
    {
        // Idle time is counted from construction until the first mouse activity inside the window.
        FIdleTimer.Reset();
        ASSERT_FATAL(FWindow != nullptr);

        // The bar is created here but not added to this container; only the timer label is
        // attached to it.
        UIFrameProperties bar;
        bar.FPixelPosition = float2(0.0f, 5.0f);
        bar.FRelativeSize = float2(1.0f, 0.0f);
        bar.FAbsoluteSize = float2(-1.0f, 8.0f);
        FMusicBar = TRACKED_NEW UIMusicBar(bar, parManager);

        UIFrameProperties view;
        view.FAbsolutePosition = float2(0.0f, 0.0f);
        view.FRelativeSize = float2(1.0f, 1.0f);
        // The view fills the whole panel. The transport row, speed label and infos parts are drawn
        // over it.
        FMusicComponent = TRACKED_NEW UIMusicComponent(view, VisibleBeats);

        UIFrameProperties row;
        row.FRelativePosition = float2(0.5f, 0.0f);
        row.FAbsolutePosition = float2(0.0f, -30.0f);
        row.FRelativeOrigin = float2(0.5f, 1.0f);
        row.FHorizontalFitToContent = true;
        row.FVerticalFitToContent = true;
        FMusicPlayer = TRACKED_NEW UIMusicPlayer(parManager, row, parWindow);

        UIFrameProperties speed;
        speed.FRelativePosition = float2(1.0f, 0.0f);
        speed.FRelativeOrigin = float2(1.0f, 1.0f);
        FSpeedText = MakeLabel(speed, 0, 17, MyVector<std::uint32_t, 4>(5u, 5u, 5u, 5u));
        UIFrameProperties timer;
        timer.FRelativePosition = float2(1.0f, 0.0f);
        timer.FAbsolutePosition = float2(0.0f, 8.0f);
        timer.FRelativeOrigin = float2(1.0f, 0.0f);
        FTimerText = MakeLabel(timer, FontManager::Bold, 15, MyVector<std::uint32_t, 4>(0u, 5u, 0u, 5u));
        // The timer label starts invisible; FTimerTextAnimation fades it in through UpdateFades.
        FTimerText->SetTransparency(0.0f);

        AddComponent_AssertNotContained(FMusicComponent.Get());
        AddComponent_AssertNotContained(FMusicPlayer.Get());
        FMusicComponent->AddComponent_AssertNotContained(FSpeedText.Get());
        FMusicBar->AddComponent_AssertNotContained(FTimerText.Get());

        FMusicInfosController = TRACKED_NEW UIMusicInfosController(parManager, this, parWindow);
        // The view stays hidden until the first timer notice shows it in SetTimer.
        FMusicComponent->HideFromUI();

        // FPlayerDisabled is forced to true so that EnablePlayerIFN takes its enable branch once.
        // That enables the transport row and the infos button and shows the speed label.
        FPlayerDisabled = true;
        EnablePlayerIFN();
    }

    UIMusicController::~UIMusicController()
    {
        // If the panel hid the cursor, it gives the cursor back before going away.
        if (FCursorHidden && ASSERT_FATAL(FWindow != nullptr))
            FWindow->ShowCursor();
        // Each label is released before the view or bar that holds it, and all the children before
        // the window pointer.
        FTimerText = nullptr;
        FSpeedText = nullptr;
        FMusicInfosController = nullptr;
        FMusicPlayer = nullptr;
        FMusicComponent = nullptr;
        FMusicBar = nullptr;
        FWindow = nullptr;
    }

    // ---- notices ----------------------------------------------------------------

    void UIMusicController::SetMusic(Music::PlayerStatesSnapshot parMusic)
    {
        // Every notice below returns at once after DropNotices; SetMusicPlayer, SetMusicManager
        // and GetSizeInBeats are not guarded.
        if (FDropNotices)
            return;
        // A null snapshot counts as an empty piece. The duration is computed from no states, and
        // FHasMusic is still set.
        static std::vector<Music::PlayerState> const noMusic;
        std::vector<Music::PlayerState> const& states = parMusic != nullptr ? *parMusic : noMusic;
        FMusicDuration = Music::GetMusicDuration(states);
        FMusicComponent->SetMusic(states);
        FMusicBar->SetMusicDuration(FMusicDuration);
        // Each new piece starts the timer label's fade again from its beginning.
        FTimerTextAnimation.Restart();
        FHasMusic = true;
        UpdateTimerText();
    }

    void UIMusicController::SetTempo(uint8_t parTempo)
    {
        if (FDropNotices)
            return;
        FMusicComponent->SetTempo(parTempo);
    }

    void UIMusicController::SetSizeInBeats(float parSizeInBeats)
    {
        if (FDropNotices)
            return;
        FMusicComponent->SetSizeInBeats(parSizeInBeats);
    }

    float UIMusicController::GetSizeInBeats() const
    {
        return FMusicComponent->GetSizeInBeats();
    }

    void UIMusicController::SetTimer(float parSeconds)
    {
        if (FDropNotices)
            return;
        // The first timer notice, including one arriving before any piece, reveals the view.
        if (FMusicComponent->IsHidden())
            FMusicComponent->ShowInUI();
        FMusicComponent->SetTimer(parSeconds);
        FMusicBar->SetTimer(parSeconds);
        FCurrentTime = TimerLabelTime(parSeconds);
        // Before the first SetMusic, only FCurrentTime is kept; the label text is written once a
        // piece arrives.
        if (FHasMusic)
            UpdateTimerText();
    }

    void UIMusicController::StopMusic()
    {
        if (FDropNotices)
            return;
        FMusicComponent->StopMusic();
    }

    void UIMusicController::PlayMusic()
    {
        if (FDropNotices)
            return;
        // Both the transport row and the bar are told; the bar uses this notice to end a drag.
        FMusicPlayer->OnMusicPlayed();
        FMusicBar->OnMusicPlayed();
    }

    void UIMusicController::PauseMusic()
    {
        if (FDropNotices)
            return;
        FMusicPlayer->OnMusicPaused();
        FMusicBar->OnMusicPaused();
    }

    void UIMusicController::SetSpeed(float parSpeed)
    {
        if (FDropNotices)
            return;
        FSpeedText->SetText(SpeedText(parSpeed));
    }

    void UIMusicController::SetMusicInfos(std::wstring const& parInfos)
    {
        if (FDropNotices)
            return;
        FMusicInfosController->SetMusicInfos(parInfos);
    }

    void UIMusicController::SetMusicPlayer(Music::MusicPlayer* parPlayer)
    {
        FMusicBar->SetMusicPlayer(parPlayer);
    }

    void UIMusicController::SetMusicManager(Music::MusicManager* parManager)
    {
        FMusicPlayer->SetMusicManager(parManager);
    }

    // Formats the current time against the duration of the last piece; both are 0 before any piece
    // is set.
    void UIMusicController::UpdateTimerText()
    {
        FTimerText->SetText(TimerText(FCurrentTime, FMusicDuration));
    }

    // ---- controls and cursor -------------------------------------------------------

    void UIMusicController::EnablePlayerIFN()
    {
        // The cursor is shown again on any activity, even when the controls are already enabled.
        // Repeated calls change nothing.
        if (FCursorHidden)
        {
            if (ASSERT_FATAL(FWindow != nullptr))
                FWindow->ShowCursor();
            FCursorHidden = false;
        }
        if (FPlayerDisabled)
        {
            FPlayerDisabled = false;
            FMusicPlayer->Enable();
            FMusicInfosController->Enable();
            FSpeedText->ShowInUI();
        }
    }

    // Every caller checks FPlayerDisabled first, so the fade-outs start once per hide.
    void UIMusicController::DisablePlayer()
    {
        FPlayerDisabled = true;
        FMusicPlayer->Disable();
        FMusicInfosController->Disable();
        FSpeedText->HideFromUI();
    }

    void UIMusicController::OnMouseActivity(float2 const& parPosition)
    {
        // Only a position inside the window wakes the controls and restarts the idle time. The
        // hover test below runs for every position.
        if (FWindow != nullptr && FWindow->IsPositionInsideWindow(parPosition))
        {
            EnablePlayerIFN();
            FIdleTimer.Reset();
        }
        // Until the transport row is placed again after a resize, what the
        // last move found stands.
        if (FMusicPlayer->HasValidPlacement())
            FMouseOverControls = FMusicPlayer->GetBBox().IsPositionInBox(parPosition) ||
                                 FMusicInfosController->IsPositionInBox(parPosition);
    }

    void UIMusicController::VirtualOnMouseButtonEvent(float2 const& parPosition, int, signed char)
    {
        OnMouseActivity(parPosition);
    }

    void UIMusicController::VirtualOnCursorMoveEvent(float2 const&, float2 const& parCurrent)
    {
        OnMouseActivity(parCurrent);
    }

    void UIMusicController::UpdateAutoHide()
    {
        // While the cursor rests over the transport row or the infos parts, nothing is hidden,
        // however long it stays still.
        if (FMouseOverControls)
            return;
        // Both limits are tested against the same idle time. For example, at 1.2 s the controls
        // hide, and at 1.5 s the cursor hides too. A first update at 1.6 s does both at once.
        float const idle = FIdleTimer.DiffInSec();
        if (!FPlayerDisabled && idle >= FHideDelay)
            DisablePlayer();
        if (!FCursorHidden && idle >= FHideDelay + CursorHideExtra)
        {
            if (ASSERT_FATAL(FWindow != nullptr))
                FWindow->HideCursor();
            FCursorHidden = true;
        }
    }

    // Each fade value goes straight into the part's transparency on every update.
    void UIMusicController::UpdateFades()
    {
        RunFade(FTimerTextAnimation, FadeStart::Wait, [this](float parValue) {
            if (ASSERT_FATAL(FTimerText != nullptr))
                FTimerText->SetTransparency(parValue);
        });
        RunFade(FViewAnimation, FadeStart::Now, [this](float parValue) {
            if (ASSERT_FATAL(FMusicComponent != nullptr))
                FMusicComponent->SetTransparency(parValue);
        });
    }

    void UIMusicController::VirtualUpdate()
    {
        UpdateAutoHide();
        UpdateFades();
    }

    // ---- exit ------------------------------------------------------------------------

    void UIMusicController::StartUnloadAnimation()
    {
        // Notices are dropped before the fades are turned back, so a queued timer or play notice
        // cannot show the view or the controls again.
        if (!ASSERT_FATAL(FMusicBar != nullptr))
            return;
        DropNotices();
        FMusicBar->StartUnloadAnimation();
        // Mirror turns the timer label's and view's fade-ins back into fade-outs.
        TurnBack(FTimerTextAnimation, RewindAnimation::Mirror);
        if (!FPlayerDisabled)
            DisablePlayer();
        TurnBack(FViewAnimation, RewindAnimation::Mirror);
        // Call id 1 closes the infos box if it is open and never opens it (see VirtualOnCall).
        static_cast<UIButtonListener*>(FMusicInfosController.Get())->OnCall(1);
        // Mouse input is cut on the panel and the bar, and the buttons are disabled, so the fading
        // panel ignores clicks and moves.
        DisableMouseButtonInput();
        DisableCursorMoveInput();
        FMusicBar->DisableMouseButtonInput();
        FMusicBar->DisableCursorMoveInput();
        FMusicPlayer->DisableButtons();
        FMusicInfosController->DisableButton();
    }

    // The panel counts as stopped once the bar, the timer label fade and the view fade have all
    // stopped. The infos button fade and the transport row are not checked.
    bool UIMusicController::HasStopped() const
    {
        if (!ASSERT_FATAL(FMusicBar != nullptr))
            return true;
        return FMusicBar->HasStopped() && FTimerTextAnimation.GetState() == AnimationState::Stopped &&
               FViewAnimation.GetState() == AnimationState::Stopped;
    }
} // namespace UI
} // namespace Global
