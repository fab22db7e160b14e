// The drawn keyboard: construction, notes, slide, placement, drawing, mouse.
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Render/PianoScreen/PianoKeyCircleEffects.h"
#include "app/Sources/Render/PianoScreen/PianoKeyboardLayout.h"
#include "app/Sources/Render/PianoScreen/PlayNoteSynchronisationItem.h"
#include "app/Sources/Render/PianoScreen/UIPianoVAO.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace UI
{
    namespace
    {
        // Input layer of the keyboard's mouse-button and cursor listeners.
        constexpr unsigned InputLayer = 1;
        // Seconds of key fade the shader may show after a strike.
        constexpr float NoteDurationInSec = 5.f;
        // Label given to the notes the mouse plays.
        constexpr auto UserLabel = static_cast<Music::NoteLabel::Type>(0);
    } // namespace

    UIPianoComponent::UIPianoComponent(UIManager* parUIManager, UIFrameProperties const& parProperties)
        : UIContainer(parProperties)
        , UIController(parUIManager)
        , AMouseButtonListener(InputLayer)
        , ACursorMoveListener(InputLayer)
        , FAnimation(AnimationType::Bezier, 500000, 0, 300000)
        , FShaderProgram(nullptr)
        , FVAO(nullptr)
        , FClavina(nullptr)
        , FMouseNote(PianoKeyboard::NoKey)
        , FMousePressed(false)
        , FPianoEffects(nullptr)
        , FPlacedPosition(0.f, 0.f)
    {
        // Without a shader program manager there is no program and no VAO, and the null checks
        // then skip notes and drawing. The VAO starts with an empty box; VirtualUpdateContent
        // gives it the real one.
        if (ASSERT_FATAL(ShaderProgramManager::HasInstance()))
        {
            FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("clavina", "piano");
            FVAO = TRACKED_NEW UIPianoVAO(FShaderProgram->GetID(), BoundingBox());
        }
        // The keyboard starts transparent until the slide-in runs.
        SetTransparency(0.f);
    }

    UIPianoComponent::~UIPianoComponent()
    {
        FPianoEffects = nullptr;
        FClavina = nullptr;
        FVAO = nullptr;
        FShaderProgram = nullptr;
    }

    // ---- notes -------------------------------------------------------------

    void UIPianoComponent::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel)
    {
        // Each note is stamped with the same timer the draw passes as uTime, so the shader can
        // measure the time since the strike.
        if (FVAO != nullptr)
            FVAO->PlayNote(parNoteId, parVolume, parNoteLabel, FTimer.DiffInUsec());
    }

    void UIPianoComponent::StopNote(uint8_t parNoteId)
    {
        if (FVAO != nullptr)
            FVAO->StopNote(parNoteId);
    }

    // A held mouse note is released before the pointer changes, so the note-off goes to the
    // clavina that received the note-on. Setting the same clavina again keeps the note held.
    void UIPianoComponent::SetClavina(Clavina* parClavina)
    {
        if (parClavina != FClavina.Get())
            ReleaseMouseNote();
        FClavina = parClavina;
    }

    void UIPianoComponent::SetPianoEffects(PianoKeyCircleEffects* parPianoEffects)
    {
        FPianoEffects = parPianoEffects;
    }

    // ---- slide in and out ----------------------------------------------------

    void UIPianoComponent::VirtualUpdate()
    {
        // The mouse plays the keyboard only once it has slid in.
        RunFade(
            FAnimation, FadeStart::Now,
            [this](float parValue) {
                // Once fully in, the keyboard is at 0.8 transparency; InvalidatePosition runs
                // placement again so the slide follows the fade.
                SetTransparency(0.8f * parValue);
                InvalidatePosition();
            },
            [this] { EnableMouse(); }, [this] { DisableMouse(); });
    }

    void UIPianoComponent::StartUnloadAnimation()
    {
        // Mid-slide it turns round mirrored; from rest it runs its curve
        // backwards.
        TurnBack(FAnimation, RewindAnimation::Mirror, RewindAnimation::Backward);
        // The mouse stops at once, not when the slide-out ends.
        DisableMouse();
    }

    // True once the slide animation is no longer running, whichever way it went.
    bool UIPianoComponent::HasStopped() const
    {
        return FAnimation.GetState() == AnimationState::Stopped;
    }

    void UIPianoComponent::EnableMouse()
    {
        EnableMouseButtonInput();
        EnableCursorMoveInput();
    }

    void UIPianoComponent::DisableMouse()
    {
        DisableMouseButtonInput();
        DisableCursorMoveInput();
    }

    // ---- placement and drawing ----------------------------------------------

    void UIPianoComponent::VirtualUpdatePlacement()
    {
        UIContainer::VirtualUpdatePlacement();
        // The layout's own position is kept so that VirtualUpdateContent can offset from it.
        FPlacedPosition = FBoundingBox.GetPosition();
        ContentModified();
    }

    void UIPianoComponent::VirtualUpdateContent()
    {
        // Always from the placed position, so that repeated content updates
        // do not add up.
        float const lowered = (1.f - FAnimation.GetValue()) * SlideDistance;
        // At a fade value of 0.25 the keyboard is 0.75 × SlideDistance away from its placed
        // position; at 1 it sits exactly there.
        SetPosition(float2(FPlacedPosition.x(), FPlacedPosition.y() + lowered));
        // The VAO and the circle effects get the shifted box, so keys and effects appear where the
        // keyboard shows. The VAO rebuilds only when the box really changes.
        if (FVAO != nullptr)
            FVAO->SetBBox(FBoundingBox.PixelCoords());
        if (FPianoEffects != nullptr)
            FPianoEffects->SetPianoBBox(FBoundingBox);
        UIContainer::VirtualUpdateContent();
    }

    void UIPianoComponent::VirtualOnDraw(UIRenderContext const& parContext)
    {
        // Skipped when the program is missing or failed, or when there is no main box; the
        // children are drawn either way.
        if (FShaderProgram != nullptr && !FShaderProgram->HasFailed() && FVAO != nullptr &&
            parContext.FMainBox != nullptr)
        {
            // The shader gets the main box in pixels as its frame, the component's transparency,
            // the timer in microseconds and the fade length in seconds.
            BoundingBox const frame = parContext.FMainBox->PixelCoords();
            FShaderProgram->Use();
            FShaderProgram->UpdateUniform2fv("uFramePosition", 1, frame.GetPosition().data());
            FShaderProgram->UpdateUniform2fv("uFrameSize", 1, frame.GetSize().data());
            FShaderProgram->UpdateUniform1f("uTransparency", FTransparency);
            FShaderProgram->UpdateUniform1f("uTime", static_cast<float>(FTimer.DiffInUsec()));
            FShaderProgram->UpdateUniform1f("uNoteDurationInSec", NoteDurationInSec);
            FVAO->Render();
        }
        UIContainer::VirtualOnDraw(parContext);
    }

    // ---- the mouse ------------------------------------------------------------

    uint8_t UIPianoComponent::GetNoteFromPosition(float2 const& parPosition) const
    {
        // Uses the current box, slide offset included, so a click hits the key drawn under it.
        return PianoKeyboard::KeyAtPosition(FBoundingBox, parPosition);
    }

    // Each note goes out as a synchronisation item for the clavina; a volume of 0 is how this
    // component stops a note.
    void UIPianoComponent::PostNote(uint8_t parNoteId, float parVolume) const
    {
        ISynchronisationItem::Post(
            TRACKED_NEW PlayNoteSynchronisationItem(FClavina.Get(), parNoteId, parVolume, UserLabel));
    }

    void UIPianoComponent::ReleaseMouseNote()
    {
        // Posts nothing when no note is held or no clavina is set, but FMouseNote is cleared
        // either way.
        if (FMouseNote != PianoKeyboard::NoKey && FClavina != nullptr)
            PostNote(FMouseNote, 0.f);
        FMouseNote = PianoKeyboard::NoKey;
    }

    void UIPianoComponent::VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction)
    {
        // Only the left button plays, and only while a clavina is set.
        if (FClavina == nullptr || parButton != GLFW_MOUSE_BUTTON_LEFT)
            return;
        uint8_t const key = GetNoteFromPosition(parPosition);
        // A press outside the keys does nothing; a release anywhere stops the held note.
        if (parAction == GLFW_PRESS && key != PianoKeyboard::NoKey)
        {
            // A second press without a release: the held note stops first.
            ReleaseMouseNote();
            FMousePressed = true;
            FMouseNote = key;
            PostNote(key, MouseVolume);
        }
        else if (parAction == GLFW_RELEASE)
        {
            FMousePressed = false;
            ReleaseMouseNote();
        }
    }

    void UIPianoComponent::VirtualOnCursorMoveEvent(float2 const& /*parPrevious*/, float2 const& parCurrent)
    {
        // Dragging with the button down glides from key to key: each new key under the cursor
        // stops the old note and plays the new one.
        if (FClavina == nullptr || !FMousePressed)
            return;
        uint8_t const key = GetNoteFromPosition(parCurrent);
        if (key == FMouseNote)
            return;
        ReleaseMouseNote();
        FMouseNote = key;
        // Off the keys the old note stops and none plays; moving back onto a key plays again,
        // since the button is still down.
        if (key != PianoKeyboard::NoKey)
            PostNote(key, MouseVolume);
    }
} // namespace UI
} // namespace Global
