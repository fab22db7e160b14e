// The lines background and its one-point vertex array.
#include "app/Sources/Render/Common/LinesBackgroundComponent.h"

#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    // The box is passed in units of 1600 UI units: the whole UI space gives
    // (0, 0, 1.6, 0.9).
    constexpr float kBoxUnit = 1600.0f;

    // Divides each corner by 1600. A box at (800, 450) of size (800, 450) gives 0.5, 0.28125, 1.0
    // and 0.5625.
    void BoxValues(BoundingBox const& parBox, float (&parout)[4])
    {
        float2 const position = parBox.GetPosition();
        float2 const size = parBox.GetSize();
        parout[0] = position.x() / kBoxUnit;
        parout[1] = position.y() / kBoxUnit;
        parout[2] = (position.x() + size.x()) / kBoxUnit;
        parout[3] = (position.y() + size.y()) / kBoxUnit;
    }
} // namespace

// FBox is already set in the initialiser list when InitVAO runs, because VirtualInitVAO uploads it
// into the new buffer.
LinesBackgroundVAO::LinesBackgroundVAO(unsigned int parProgramID, BoundingBox const& parBox)
    : VAO(parProgramID, 1)
    , FBBoxVBO(0)
    , FBox(parBox)
{
    InitVAO();
}

LinesBackgroundVAO::~LinesBackgroundVAO() {}

void LinesBackgroundVAO::VirtualInitVAO()
{
    Bind();
    // Four floats per vertex, matching the four values BoxValues writes.
    FBBoxVBO = CreateVBO(GL_FLOAT, 0, "bbox", 4);
    SetBBox(FBox);
}

void LinesBackgroundVAO::SetBBox(BoundingBox const& parBox)
{
    // The box is stored before the upload, so GetBBox returns the last box sent to the buffer.
    FBox = parBox;
    float values[4];
    BoxValues(FBox, values);
    Bind();
    UpdateBufferData(GL_ARRAY_BUFFER, FBBoxVBO, sizeof(values), values);
}

void LinesBackgroundVAO::Render() const
{
    Bind();
    glDrawArrays(GL_POINTS, 0, 1);
}

namespace UI
{
    LinesBackgroundComponent::LinesBackgroundComponent(UIFrameProperties const& parProperties)
        : UIComponent(parProperties)
    {
        // Without the shader manager, the program and the VAO both stay null, and VirtualOnDraw
        // then returns without drawing.
        if (!ASSERT_FATAL(ShaderProgramManager::HasInstance()))
            return;
        FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("clavina", "background");
        // If the program fails to load, FVAO also stays null, and VirtualOnDraw checks for it. The
        // VAO starts with an empty box until the first content update.
        if (FShaderProgram != nullptr)
            FVAO = TRACKED_NEW LinesBackgroundVAO(FShaderProgram->GetID(), BoundingBox());
        // uTime is measured in seconds from this reset.
        FTimer.Reset();
    }

    LinesBackgroundComponent::~LinesBackgroundComponent()
    {
        // The VAO, built against the program's ID, is released before the program itself.
        FVAO = nullptr;
        FShaderProgram = nullptr;
    }

    void LinesBackgroundComponent::VirtualUpdatePlacement()
    {
        UIComponent::VirtualUpdatePlacement();
        // A new placement changes the box, so the content is marked modified to make
        // VirtualUpdateContent upload it.
        ContentModified();
    }

    void LinesBackgroundComponent::VirtualUpdateContent()
    {
        if (FVAO != nullptr)
            FVAO->SetBBox(GetBBox());
        UIComponent::VirtualUpdateContent();
    }

    void LinesBackgroundComponent::VirtualOnDraw(UIRenderContext const& parContext)
    {
        if (FShaderProgram == nullptr || FShaderProgram->HasFailed() || FVAO == nullptr ||
            parContext.FMainBox == nullptr)
            return;
        FShaderProgram->Use();
        // The main box size is read on every draw, so a resized window takes effect without a
        // content update.
        float const frameSize[2] = {parContext.FMainBox->GetSize().x(), parContext.FMainBox->GetSize().y()};
        FShaderProgram->UpdateUniform2fv("uFrameSize", 1, frameSize);
        FShaderProgram->UpdateUniform1f("uTime", FTimer.DiffInSec());
        // uRandFloat is held at 0 on every draw.
        FShaderProgram->UpdateUniform1f("uRandFloat", 0.0f);
        // Opaque everywhere: blending would only read back every pixel of the
        // window to weigh it by zero.
        GLboolean const blending = glIsEnabled(GL_BLEND);
        glDisable(GL_BLEND);
        FVAO->Render();
        // Blending is turned back on only if it was on before, so the caller's state is left as it
        // found it.
        if (blending == GL_TRUE)
            glEnable(GL_BLEND);
    }
} // namespace UI
} // namespace Global
