// The music view: falling notes, scrolling and wheel zoom.
#include "app/Sources/Render/PianoScreen/UIMusicComponent.h"

#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <cmath> // for roundf

namespace Global
{
namespace UI
{
    namespace
    {
        // Each wheel notch multiplies or divides the view's size in beats by this step: a 6-beat
        // view becomes 6.6 beats on an upward scroll and about 5.45 beats on a downward one.
        constexpr float ZoomStep = 1.1f;
        // The wheel zooms out while below the largest size, in while above the smallest.
        constexpr float LargestSizeInBeats = 80.0f;
        // The limits are checked before the step is applied, so the size can go past them by one
        // step. For example, 79 beats grows to 86.9, and 0.26 shrinks to about 0.236.
        constexpr float SmallestSizeInBeats = 0.25f;
    } // namespace

    // The tempo starts at 60 beats per minute. Until SetTempo is called, SecondsVisible is
    // therefore equal to the size in beats.
    UIMusicComponent::UIMusicComponent(UIFrameProperties const& parFrame, float parSizeInBeats)
        : UIContainer(parFrame)
        , AScrollListener(1)
        , FTempo(60)
        , FSizeInBeats(parSizeInBeats)
        , FTimer(0.0f)
        , FMusicDuration(0.0f)
    {
        // If no shader program manager exists, the VAO is still built, with program id 0, and
        // FShaderProgram stays null. VirtualOnDraw checks for that null before drawing.
        unsigned int programId = 0;
        if (ASSERT_FATAL(ShaderProgramManager::HasInstance()))
        {
            FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("clavina", "music");
            programId = FShaderProgram->GetID();
        }
        ASSERT_ERROR(FSizeInBeats > 0);
        // The VAO is given the seconds visible at the default tempo: with parSizeInBeats 6 it
        // starts out showing 6 seconds.
        FVAO = TRACKED_NEW UIMusicVAO(programId, BoundingBox(), SecondsVisible());
        InvalidateContent();
    }

    UIMusicComponent::~UIMusicComponent()
    {
        FVAO = nullptr;
        FShaderProgram = nullptr;
    }

    float UIMusicComponent::SecondsVisible() const
    {
        // For example, 6 beats at 120 beats per minute gives 6 * 60 / 120 = 3 seconds.
        return GetSizeInBeats() * 60.0f / float(FTempo);
    }

    void UIMusicComponent::SetMusic(std::vector<Music::PlayerState> const& parStates)
    {
        // The VAO receives the notes first and then the duration computed from the same states.
        // The component keeps that duration in FMusicDuration.
        FVAO->SetMusic(parStates);
        InvalidateContent();
        FMusicDuration = Music::GetMusicDuration(parStates);
        FVAO->SetMusicDuration(FMusicDuration);
    }

    void UIMusicComponent::SetTempo(unsigned char parBeatsPerMinute)
    {
        // FTempo must be stored before SetSizeInBeats runs, because that call recomputes
        // SecondsVisible from it. Passing the unchanged size only refreshes the VAO's seconds per
        // view for the new tempo.
        FTempo = parBeatsPerMinute;
        SetSizeInBeats(GetSizeInBeats());
        FVAO->SetTempo(FTempo);
    }

    void UIMusicComponent::SetSizeInBeats(float parSizeInBeats)
    {
        ASSERT_ERROR(parSizeInBeats > 0);
        // This release store pairs with the acquire load in GetSizeInBeats, so the update thread
        // sees the new size.
        FSizeInBeats.store(parSizeInBeats, std::memory_order_release);
        FVAO->SetNbVerticalNotesInSec(SecondsVisible());
        InvalidateContent();
    }

    void UIMusicComponent::StopMusic()
    {
        // Two view heights up: VerticalOffset turns -2 * SecondsVisible into -2 * height pixels,
        // whatever the tempo and size.
        FTimer = -2.0f * SecondsVisible();
    }

    float UIMusicComponent::VerticalOffset(float parHeight) const
    {
        // Seconds times beats per second gives the beats played; dividing by the size in beats
        // gives view heights; multiplying by the height gives pixels. For example, 3 s at 120
        // beats per minute is 6 beats, which is 1 height of a 6-beat view, or 600 pixels on a
        // 600-pixel view.
        return roundf(((FTimer * (float(FTempo) / 60.0f)) * parHeight) / GetSizeInBeats());
    }

    void UIMusicComponent::VirtualUpdatePlacement()
    {
        UIContainer::VirtualUpdatePlacement();
        // The VAO's bounding box comes from the placement, so a new placement marks the content as
        // changed.
        ContentModified();
    }

    void UIMusicComponent::VirtualUpdateContent()
    {
        // The VAO is given the current pixel box before UpdateIFN, so anything it rebuilds uses
        // the new size.
        FVAO->SetBBox(GetBBox().PixelCoords());
        FVAO->UpdateIFN();
        UIComponent::VirtualUpdateContent();
    }

    void UIMusicComponent::VirtualOnDraw(UIRenderContext const& parContext)
    {
        // Notes are drawn only with a loaded, non-failed shader and a main box. The children are
        // drawn in either case.
        if (FShaderProgram != nullptr && !FShaderProgram->HasFailed() && parContext.FMainBox != nullptr)
        {
            BoundingBox const box = GetBBox().PixelCoords();
            BoundingBox const frame = parContext.FMainBox->PixelCoords();
            FShaderProgram->Use();
            FShaderProgram->UpdateUniform1f("uTransparency", FTransparency);
            FShaderProgram->UpdateUniform2fv("uFramePosition", 1, frame.GetPosition().data());
            FShaderProgram->UpdateUniform2fv("uFrameSize", 1, frame.GetSize().data());
            // These are the bottom and top pixel rows of the view, through which the notes may be
            // drawn.
            FShaderProgram->UpdateUniform2f("uVerticalLimits", box.GetPosition().y(),
                                            box.GetPosition().y() + box.GetSize().y());
            FShaderProgram->UpdateUniform1f("uVerticalOffset", VerticalOffset(box.GetSize().y()));
            FVAO->Render();
        }
        UIContainer::VirtualOnDraw(parContext);
    }

    void UIMusicComponent::VirtualOnScrollEvent(ScrollEvent& parEvent)
    {
        // Wheel events outside the view, and scrolls with no vertical part, leave the zoom
        // unchanged.
        if (!FBoundingBox.IsPositionInBox(parEvent.position) || parEvent.offset.y() == 0.0f)
            return;
        float const size = GetSizeInBeats();
        if (parEvent.offset.y() > 0.0f && size < LargestSizeInBeats)
            SetSizeInBeats(size * ZoomStep);
        else if (parEvent.offset.y() < 0.0f && size > SmallestSizeInBeats)
            SetSizeInBeats(size / ZoomStep);
    }
} // namespace UI
} // namespace Global
