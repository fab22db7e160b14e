// The key circles: vertex array, then the component.
#include "app/Sources/Render/PianoScreen/PianoKeyCircleEffects.h"

#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    // The byte count for UpdateBufferData: 3 circles in FColors are 12 floats, which is 48 bytes.
    template <class T>
    long BytesOf(std::vector<T> const& parArray)
    {
        return static_cast<long>(parArray.size() * sizeof(T));
    }
} // namespace

PianoKeyCircleEffectsVAO::PianoKeyCircleEffectsVAO(unsigned int parProgramID)
    : VAO(parProgramID, 1)
    , FPositionVBO(0)
    , FColorVBO(0)
    , FTimeVBO(0)
    , FSizeVBO(0)
{
    InitVAO();
}

PianoKeyCircleEffectsVAO::~PianoKeyCircleEffectsVAO() {}

void PianoKeyCircleEffectsVAO::VirtualInitVAO()
{
    Bind();
    // Locations 0 to 3, with component counts that match CircleArrays' widths of 2, 4, 2 and 1
    // floats.
    FPositionVBO = CreateVBO(GL_FLOAT, 0, "position", 2);
    FColorVBO = CreateVBO(GL_FLOAT, 1, "color", 4);
    FTimeVBO = CreateVBO(GL_FLOAT, 2, "time", 2);
    FSizeVBO = CreateVBO(GL_FLOAT, 3, "size", 1);
    // Forces the first UpdateIFN to upload all four buffers, even when they are empty.
    FArrays.FNeedUpdateAll = true;
}

void PianoKeyCircleEffectsVAO::AddNote(float2 const& parPosition, ColorRGBAf const& parColor, uint64_t parTimeStart,
                                       float parSize)
{
    // Changes only the CPU arrays; nothing reaches the GPU until UpdateIFN.
    FArrays.AddNote(parPosition, parColor, parTimeStart, parSize);
}

void PianoKeyCircleEffectsVAO::StopNote(uint32_t parID, uint64_t parTime)
{
    FArrays.StopNote(parID, parTime);
}

void PianoKeyCircleEffectsVAO::RemoveNote(uint32_t parID)
{
    FArrays.RemoveNote(parID);
}

void PianoKeyCircleEffectsVAO::UpdateIFN()
{
    // A full upload already includes the times, so the time-only upload is the else branch.
    if (FArrays.FNeedUpdateAll)
    {
        Bind();
        UpdateBufferData(GL_ARRAY_BUFFER, FPositionVBO, BytesOf(FArrays.FPositions), FArrays.FPositions.data());
        UpdateBufferData(GL_ARRAY_BUFFER, FColorVBO, BytesOf(FArrays.FColors), FArrays.FColors.data());
        UpdateBufferData(GL_ARRAY_BUFFER, FTimeVBO, BytesOf(FArrays.FTimes), FArrays.FTimes.data());
        UpdateBufferData(GL_ARRAY_BUFFER, FSizeVBO, BytesOf(FArrays.FSizes), FArrays.FSizes.data());
    }
    else if (FArrays.FNeedUpdateTime)
    {
        Bind();
        UpdateBufferData(GL_ARRAY_BUFFER, FTimeVBO, BytesOf(FArrays.FTimes), FArrays.FTimes.data());
    }
    // Both flags are cleared after either upload, or when neither was needed.
    FArrays.FNeedUpdateAll = false;
    FArrays.FNeedUpdateTime = false;
}

void PianoKeyCircleEffectsVAO::Render() const
{
    // Render expects UpdateIFN to have run since the last change; VirtualUpdateContent does this.
    ASSERT_ERROR(!FArrays.FNeedUpdateAll);
    ASSERT_ERROR(!FArrays.FNeedUpdateTime);
    Bind();
    // One point per circle; the count comes from positions, which hold 2 floats per circle.
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(FArrays.FPositions.size() / 2));
}

namespace UI
{
    PianoKeyCircleEffects::PianoKeyCircleEffects(UIFrameProperties const& parProperties, float parSpeed,
                                                 float parAlphaSpeed, uint32_t parMaxCircleNb)
        : UIComponent(parProperties)
        , FShaderProgram(nullptr)
        , FVAO(nullptr)
        , FList(&FSpareArrays, parMaxCircleNb)
        , FSpeed(parSpeed)
        , FAlphaSpeed(parAlphaSpeed)
    {
        if (ASSERT_FATAL(ShaderProgramManager::HasInstance()))
        {
            FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("clavina", "circleEffects");
            FVAO = TRACKED_NEW PianoKeyCircleEffectsVAO(FShaderProgram->GetID());
            // Points the list at the VAO's arrays; the list is still empty here, so no circle is
            // lost.
            FList = KeyCircleList(&FVAO->GetArrays(), parMaxCircleNb);
        }
    }

    PianoKeyCircleEffects::~PianoKeyCircleEffects()
    {
        FVAO = nullptr;
        FShaderProgram = nullptr;
    }

    uint64_t PianoKeyCircleEffects::Now() const
    {
        // When FClock is set, it replaces the timer, so the list's times and uTime follow the same
        // clock.
        return FClock ? FClock() : FTimer.DiffInUsec();
    }

    void PianoKeyCircleEffects::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel)
    {
        // Invalidated so that VirtualUpdateContent uploads the grown arrays before the next draw.
        FList.PlayNote(parNoteId, parVolume, parNoteLabel, Now());
        InvalidateContent();
    }

    void PianoKeyCircleEffects::StopNote(uint8_t parNoteId)
    {
        if (!FList.StopNote(parNoteId, Now()))
            InvalidateContent();
    }

    void PianoKeyCircleEffects::CleanNoteList()
    {
        // Clean may remove circles, so the content is invalidated to upload the shortened arrays.
        FList.Clean(Now());
        InvalidateContent();
    }

    void PianoKeyCircleEffects::SetPianoBBox(BoundingBox const& parBox)
    {
        // The box affects only where later circles are placed.
        FList.SetPianoBBox(parBox);
    }

    void PianoKeyCircleEffects::VirtualUpdatePlacement()
    {
        UIComponent::VirtualUpdatePlacement();
    }

    void PianoKeyCircleEffects::VirtualUpdateContent()
    {
        if (FVAO != nullptr)
            FVAO->UpdateIFN();
        UIComponent::VirtualUpdateContent();
    }

    void PianoKeyCircleEffects::VirtualOnDraw(UIRenderContext const& parContext)
    {
        if (FShaderProgram == nullptr || FShaderProgram->HasFailed() || FVAO == nullptr ||
            parContext.FMainBox == nullptr)
            return;
        BoundingBox const& frame = *parContext.FMainBox;
        FShaderProgram->Use();
        FShaderProgram->UpdateUniform2fv("uFramePosition", 1, frame.GetPosition().data());
        FShaderProgram->UpdateUniform2fv("uFrameSize", 1, frame.GetSize().data());
        FShaderProgram->UpdateUniform1f("uTransparency", FTransparency);
        // uTime is in microseconds, the same unit as the start and stop times in the time buffer.
        FShaderProgram->UpdateUniform1f("uTime", static_cast<float>(Now()));
        FShaderProgram->UpdateUniform1f("uSpeed", FSpeed);
        FShaderProgram->UpdateUniform1f("uAlphaSpeed", FAlphaSpeed);
        FVAO->Render();
    }
} // namespace UI
} // namespace Global
