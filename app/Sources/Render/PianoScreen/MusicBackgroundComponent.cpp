// The background glow: its one-point vertex array, then the component.
#include "app/Sources/Render/PianoScreen/MusicBackgroundComponent.h"

#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    // Both axes are divided by the UI space's width.
    constexpr float UISpaceWidth = 2560.f;
    // The first element of "uNotesAll"; WriteSlot passes the slot as the element index.
    constexpr char const* NotesUniform = "uNotesAll[0]";
} // namespace

MusicBackgroundVAO::MusicBackgroundVAO(unsigned int parProgramID, BoundingBox const& parBox)
    : VAO(parProgramID, 1)
    , FBox(parBox)
    , FBoxVBO(0)
{
    // Creates the "bbox" buffer and uploads the initial box.
    InitVAO();
}

MusicBackgroundVAO::~MusicBackgroundVAO() {}

// A box at (256, 128) with size (1280, 640) gives (0.1, 0.05, 0.6, 0.3).
void MusicBackgroundVAO::BoxValues(BoundingBox const& parBox, float (&parout)[4])
{
    float const x = parBox.GetPosition()[0];
    float const y = parBox.GetPosition()[1];
    parout[0] = x / UISpaceWidth;
    parout[1] = y / UISpaceWidth;
    parout[2] = (x + parBox.GetSize()[0]) / UISpaceWidth;
    parout[3] = (y + parBox.GetSize()[1]) / UISpaceWidth;
}

void MusicBackgroundVAO::VirtualInitVAO()
{
    Bind();
    // "bbox" is at location 0, with 4 floats.
    FBoxVBO = CreateVBO(GL_FLOAT, 0, "bbox", 4);
    // Uploads the first box, so the point carries data before the first draw.
    SetBBox(FBox);
}

void MusicBackgroundVAO::SetBBox(BoundingBox const& parBox)
{
    FBox = parBox;
    float values[4];
    BoxValues(FBox, values);
    // The VAO is bound before the upload, in the same way as during initialisation.
    Bind();
    UpdateBufferData(GL_ARRAY_BUFFER, FBoxVBO, sizeof(values), values);
}

void MusicBackgroundVAO::Render() const
{
    Bind();
    // A single point; the program draws the glow from the box it carries.
    glDrawArrays(GL_POINTS, 0, 1);
}

namespace UI
{
    MusicBackgroundComponent::MusicBackgroundComponent(UIFrameProperties const& parProperties,
                                                       ColorRGBAf const& parColor)
        : UIComponent(parProperties)
        , FShaderProgram(nullptr)
        , FVAO(nullptr)
        , FColor(parColor)
    {
        // Without the manager, the program and the VAO stay null, and WriteSlot and VirtualOnDraw
        // then do nothing.
        if (ASSERT_FATAL(ShaderProgramManager::HasInstance()))
        {
            FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("clavina", "musicBackground");
            // Starts with an empty box; the component's real box arrives in VirtualUpdateContent.
            FVAO = TRACKED_NEW MusicBackgroundVAO(FShaderProgram->GetID(), BoundingBox());
            float const empty[4] = {0.f, 0.f, 0.f, 0.f};
            // Writes zeros to all 32 elements, so the uniform array starts in step with the ring's
            // zeroed starts, places and volumes.
            for (unsigned slot = 0; slot < GlowNoteRing::NbSlots; ++slot)
                WriteSlot(slot, empty);
        }
        // Note times and uTime are both DiffInSec of this timer, so they share this origin.
        FTimer.Reset();
    }

    MusicBackgroundComponent::~MusicBackgroundComponent()
    {
        // The VAO is released before the program.
        FVAO = nullptr;
        FShaderProgram = nullptr;
    }

    void MusicBackgroundComponent::WriteSlot(unsigned parSlot, float const (&parValues)[4]) const
    {
        if (FShaderProgram == nullptr)
            return;
        // Made current first, since uniform writes go to the program in use.
        FShaderProgram->Use();
        FShaderProgram->UpdateUniform4fvAt(NotesUniform, static_cast<int>(parSlot), parValues);
    }

    void MusicBackgroundComponent::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type /*parLabel*/)
    {
        // Note times are seconds from FTimer, the same clock as uTime in VirtualOnDraw, so the
        // program can compare them.
        FRing.PlayNote(parNoteId, parVolume, FTimer.DiffInSec(),
                       [this](unsigned parSlot, float const(&parValues)[4]) { WriteSlot(parSlot, parValues); });
    }

    void MusicBackgroundComponent::StopNote(uint8_t parNoteId)
    {
        FRing.StopNote(parNoteId, FTimer.DiffInSec(),
                       [this](unsigned parSlot, float const(&parValues)[4]) { WriteSlot(parSlot, parValues); });
    }

    void MusicBackgroundComponent::VirtualUpdatePlacement()
    {
        UIComponent::VirtualUpdatePlacement();
        // A moved box marks the content as modified, and VirtualUpdateContent then uploads the new
        // box.
        ContentModified();
    }

    void MusicBackgroundComponent::VirtualUpdateContent()
    {
        if (FVAO != nullptr)
            FVAO->SetBBox(FBoundingBox);
        UIComponent::VirtualUpdateContent();
    }

    void MusicBackgroundComponent::VirtualOnDraw(UIRenderContext const& parContext)
    {
        if (FShaderProgram == nullptr || FShaderProgram->HasFailed() || FVAO == nullptr ||
            parContext.FMainBox == nullptr)
            return;
        FShaderProgram->Use();
        // The frame size comes from the render context's main box, not from this component's box.
        FShaderProgram->UpdateUniform2fv("uFrameSize", 1, parContext.FMainBox->GetSize().data());
        FShaderProgram->UpdateUniform1f("uTransparency", FTransparency);
        FShaderProgram->UpdateUniform1f("uTime", FTimer.DiffInSec());
        FShaderProgram->UpdateUniform4f("uColor", FColor.r, FColor.g, FColor.b, FColor.a);
        FVAO->Render();
    }
} // namespace UI
} // namespace Global
