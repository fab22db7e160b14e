// The transport row: its eight buttons, their commands and the row's fade.
#include "app/Sources/Render/PianoScreen/UIMusicPlayer.h"

#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Music/MusicPlayer.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace UI
{
    namespace
    {
        // One entry of the transport row: the PNG of its icon, the hint shown over the button, and
        // the GLFW key that presses it.
        struct ButtonSpec
        {
            char const* texture; // null: the pause texture of the row
            wchar_t const* hint;
            int key;
        };

        // In row order; the index is the command sent.
        ButtonSpec const Buttons[UIMusicPlayer::ButtonNb] = {
            {nullptr, L"Play/Pause (SPACE)", GLFW_KEY_SPACE},
            {"Assets/Textures/stop.png", L"Stop (S)", GLFW_KEY_S},
            {"Assets/Textures/replay.png", L"Replay (R)", GLFW_KEY_R},
            {"Assets/Textures/backup-restore.png", L"Regen (G)", GLFW_KEY_G},
            {"Assets/Textures/skip-previous.png", L"Go Back (BACKSPACE)", GLFW_KEY_BACKSPACE},
            {"Assets/Textures/rewind.png", L"Slow Down (-)", GLFW_KEY_MINUS},
            {"Assets/Textures/circle.png", L"Reset Speed (0)", GLFW_KEY_0},
            {"Assets/Textures/fast-forward.png", L"Speed Up (+)", GLFW_KEY_EQUAL},
        };

        // UI units that the row slides while it fades.
        constexpr float SlideDistance = 10.0f;
        // Transparency of the fully shown row; the fade multiplies it, so halfway through the fade
        // the row is at 0.4.
        constexpr float ShownTransparency = 0.8f;
    } // namespace

    // Picks the icon from the player's state before the command runs, so the button shows what its
    // next press gives. If the piece is playing, PlayPause pauses it and the icon becomes Play; if
    // it is paused, the icon becomes Pause. Stop leaves the piece stopped (Play), and Replay and
    // NewMusic start one (Pause). Every other command leaves the icon as it is.
    PlayPauseIcon::Type PlayPauseIcon::After(int parCommand, bool parPlaying)
    {
        switch (parCommand)
        {
        case Music::MusicInputAction::PlayPause:
            return parPlaying ? Play : Pause;
        case Music::MusicInputAction::Stop:
            return Play;
        case Music::MusicInputAction::Replay:
        case Music::MusicInputAction::NewMusic:
            return Pause;
        default:
            return Unchanged;
        }
    }

    // ---- UIMusicPlayerButton -------------------------------------------------

    UIMusicPlayerButton::UIMusicPlayerButton(UIHintManager* parHintManager, UIFrameProperties const& parFrame,
                                             WindowManager* parWindow, Music::MusicInputAction::Type parCommand,
                                             UIButtonListener* parListener,
                                             ColorButtonFeedback<UISimpleTextureComponent> const* parFeedback,
                                             Texture* parTexture, std::wstring const& parHint)
        : UIGenericButton<UISimpleTextureComponent>(parFrame, parWindow, 0, parCommand, parListener, parFeedback)
    {
        // The icon sits at the button's origin; its size decides the button's, since the frame the
        // row passes in fits its content.
        UIFrameProperties icon;
        icon.FRelativePosition = float2(0.0f, 0.0f);
        SetComponent(TRACKED_NEW UISimpleTextureComponent(icon, parTexture, true, true));

        // The hint is anchored at the button's origin; with no hint manager the button has no hint
        // handler at all.
        HintProperties hint;
        hint.text = parHint;
        hint.anchor = float2(0.0f, 0.0f);
        hint.style = HintStyle::Default;
        if (parHintManager != nullptr)
            FHintHandler = TRACKED_NEW UIHintHandler(parHintManager, this, hint);
    }

    // The hint handler is released in the body, so it goes while the button's base parts still
    // exist.
    UIMusicPlayerButton::~UIMusicPlayerButton()
    {
        FHintHandler = nullptr;
    }

    // Both accessors accept a button whose component was never set: SetTexture then does nothing
    // and GetTexture returns null.
    void UIMusicPlayerButton::SetTexture(Texture* parTexture)
    {
        if (FComponent != nullptr)
            FComponent->SetTexture(parTexture);
    }

    Texture* UIMusicPlayerButton::GetTexture() const
    {
        return FComponent != nullptr ? FComponent->GetTexture() : nullptr;
    }

    // ---- UIMusicPlayer --------------------------------------------------------

    UIMusicPlayer::UIMusicPlayer(UIManager* parManager, UIFrameProperties const& parFrame, WindowManager* parWindow)
        : UIHorizontalList(parFrame, 0)
        , UIController(parManager)
        , FAnimation(AnimationType::Bezier, 250000, 0, 0)
    {
        // Background rectangle spanning the whole row, added before any button.
        UIFrameProperties background;
        background.FAbsolutePosition = float2(0.0f, 0.0f);
        background.FRelativeSize = float2(1.0f, 1.0f);
        FBackgroundRectangle = TRACKED_NEW UIRectangle(background, ColorRGBAf(0x0000FF18u));
        AddComponent_AssertNotContained(FBackgroundRectangle.Get());

        // The play and pause textures are loaded once and swapped on the first button; the other
        // icons are loaded one per button in the loop below.
        FPlayTexture = TRACKED_NEW Texture(Texture::PNGFile("Assets/Textures/play.png"));
        FPauseTexture = TRACKED_NEW Texture(Texture::PNGFile("Assets/Textures/pause.png"));
        FButtonFeedback = TRACKED_NEW ColorButtonFeedback<UISimpleTextureComponent>(
            ColorRGBAf(0x00FF8800u), ColorRGBAf(0x00FF88FFu), ColorRGBAf(0x00FF8888u));

        UIFrameProperties frame;
        frame.FAbsolutePosition = float2(0.0f, 0.0f);
        frame.FHorizontalFitToContent = true;
        frame.FVerticalFitToContent = true;
        // Buttons get hints only when a manager with a hint manager is given.
        UIHintManager* const hints = parManager != nullptr ? parManager->GetHintManager() : nullptr;
        for (unsigned int i = 0; i < ButtonNb; ++i)
        {
            // A null texture in the table marks the play/pause button, which starts on the shared
            // pause texture; every other entry loads its own PNG.
            Texture* texture = FPauseTexture.Get();
            if (Buttons[i].texture != nullptr)
                texture = TRACKED_NEW Texture(Texture::PNGFile(Buttons[i].texture));
            // The loop index is also the command id: button i sends MusicInputAction i, so the
            // Buttons table must stay in command order.
            Slot(i) =
                TRACKED_NEW UIMusicPlayerButton(hints, frame, parWindow, static_cast<Music::MusicInputAction::Type>(i),
                                                this, FButtonFeedback.Get(), texture, Buttons[i].hint);
            InsertComponent(Slot(i).Get());
        }
        // Keys are bound only after all eight buttons are in the row, each to its table entry's
        // key, on press.
        for (unsigned int i = 0; i < ButtonNb; ++i)
            Slot(i)->SetKeyInput(Buttons[i].key, GLFW_PRESS);
        // The row starts fully transparent and stays that way until Enable starts the fade.
        SetTransparency(0.0f);
    }

    // The buttons leave the list before their slots are reset, so the list never points at a
    // deleted button; the slots are then cleared from last to first.
    UIMusicPlayer::~UIMusicPlayer()
    {
        FMusicManager = nullptr;
        for (unsigned int i = 0; i < ButtonNb; ++i)
            RemoveComponent(Slot(i).Get(), 0);
        for (unsigned int i = ButtonNb; i > 0; --i)
            Slot(i - 1) = nullptr;
        FButtonFeedback = nullptr;
        FPauseTexture = nullptr;
        FPlayTexture = nullptr;
        FBackgroundRectangle = nullptr;
    }

    // Maps a row index to its member. Any index of ButtonNb or more yields the play/pause slot;
    // GetButton asserts the range before it calls this.
    scopedptr<UIMusicPlayerButton>& UIMusicPlayer::Slot(unsigned int parIndex)
    {
        scopedptr<UIMusicPlayerButton>* const slots[ButtonNb] = {&FPlayPauseButton,  &FStopButton,   &FReplayButton,
                                                                 &FRegenButton,      &FGoBackButton, &FSlowDownButton,
                                                                 &FResetSpeedButton, &FSpeedUpButton};
        return *slots[parIndex < ButtonNb ? parIndex : 0];
    }

    UIMusicPlayerButton* UIMusicPlayer::GetButton(unsigned int parIndex) const
    {
        if (!ASSERT_ERROR(parIndex < ButtonNb))
            return nullptr;
        return const_cast<UIMusicPlayer*>(this)->Slot(parIndex).Get();
    }

    // While the manager is null, VirtualOnCall drops every command.
    void UIMusicPlayer::SetMusicManager(Music::MusicManager* parMusicManager)
    {
        FMusicManager = parMusicManager;
    }

    // Paused, the button offers play; playing, it offers pause.
    void UIMusicPlayer::OnMusicPaused()
    {
        FPlayPauseButton->SetTexture(FPlayTexture.Get());
    }

    void UIMusicPlayer::OnMusicPlayed()
    {
        FPlayPauseButton->SetTexture(FPauseTexture.Get());
    }

    // Starts the fade-in; VirtualUpdate then moves it forward frame by frame.
    void UIMusicPlayer::Enable()
    {
        FAnimation.Start();
    }

    void UIMusicPlayer::Disable()
    {
        // Mid-fade it turns round mirrored; from rest it runs its curve
        // backwards.
        TurnBack(FAnimation, RewindAnimation::Mirror, RewindAnimation::Backward);
    }

    // Switches off each button's action; nothing in the row switches it back on.
    void UIMusicPlayer::DisableButtons()
    {
        for (unsigned int i = 0; i < ButtonNb; ++i)
            Slot(i)->DisableButtonAction();
    }

    void UIMusicPlayer::VirtualOnCall(int parCommand)
    {
        // The first piece is composed on the update thread while the row
        // already listens: until the manager is set, commands have nowhere
        // to go and are dropped.
        if (FMusicManager == nullptr)
            return;
        // A manager that is set must have a player; if it has none, the fatal assert stops the
        // command here.
        Music::MusicPlayer* const musicPlayer = FMusicManager->GetMusicPlayer();
        if (!ASSERT_FATAL(musicPlayer != nullptr))
            return;
        int const button = parCommand;
        ASSERT_ERROR(button < Music::MusicInputAction::Length);

        // The icon changes at once, on the render thread, from IsPlaying as it stands before the
        // command is posted. For example, while the piece plays, a PlayPause press shows Play
        // right away without waiting for the update thread.
        switch (PlayPauseIcon::After(parCommand, musicPlayer->IsPlaying()))
        {
        case PlayPauseIcon::Play:
            FPlayPauseButton->SetTexture(FPlayTexture.Get());
            break;
        case PlayPauseIcon::Pause:
            FPlayPauseButton->SetTexture(FPauseTexture.Get());
            break;
        case PlayPauseIcon::Unchanged:
            break;
        }
        // The command goes to the update thread as a synchronisation item that carries the manager
        // and the command's type.
        ISynchronisationItem::Post(TRACKED_NEW Music::MusicInputSyncronisationItem(
            FMusicManager.Get(), static_cast<Music::MusicInputAction::Type>(parCommand)));
    }

    void UIMusicPlayer::VirtualUpdate()
    {
        // Each frame the fade value sets the row's transparency (0.8 times the value) and
        // invalidates its position, so VirtualUpdatePlacement applies the slide again.
        RunFade(FAnimation, FadeStart::Now, [this](float parValue) {
            SetTransparency(ShownTransparency * parValue);
            InvalidatePosition();
        });
    }

    void UIMusicPlayer::VirtualUpdatePlacement()
    {
        // The slide is an offset from the layout the list has just computed, so it never adds up.
        // A value of 0 lifts the row by 10 units, 0.5 lifts it by 5, and 1 leaves it in place.
        UIHorizontalList::VirtualUpdatePlacement();
        float2 const position = GetPosition();
        SetPosition(float2(position.x(), position.y() - SlideDistance * (1.0f - FAnimation.GetValue())));
        ContentModified();
    }
} // namespace UI
} // namespace Global
