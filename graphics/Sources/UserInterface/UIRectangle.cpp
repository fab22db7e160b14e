// Rectangle component: its vertex array, its border and its draw.
#include "graphics/Sources/UserInterface/UIRectangle.h"

#include "graphics/Sources/RectangleVAO.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    UIRectangle::UIRectangle(UIFrameProperties const& properties, ColorRGBAf const& parColor)
        : UIContainer(properties)
        , FBorderSize(0)
        , FBorderColor()
    {
        // A missing shader manager or program is reported as fatal and leaves FVAO null, which
        // every later method checks before use.
        if (!ASSERT_FATAL(ShaderProgramManager::HasInstance()))
            return;
        FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("common", "rectangle");
        if (!ASSERT_FATAL(FShaderProgram != nullptr))
            return;
        // The vertex array starts with an empty box; VirtualUpdateContent gives it the placed box
        // in pixels.
        FVAO = TRACKED_NEW RectangleVAO(FShaderProgram->GetID(), BoundingBox(), parColor);
        ASSERT_FATAL(FVAO != nullptr);
    }

    UIRectangle::~UIRectangle()
    {
        // The vertex array, built on the program's ID, is released before the program reference.
        FVAO = nullptr;
        FShaderProgram = nullptr;
    }

    void UIRectangle::SetColor(ColorRGBAf const& parColor)
    {
        if (FVAO != nullptr)
            FVAO->SetColor(parColor);
    }

    void UIRectangle::SetBorder(unsigned int parBorderSize, ColorRGBAf const& parBorderColor)
    {
        FBorderSize = parBorderSize;
        FBorderColor = parBorderColor;
    }

    void UIRectangle::VirtualUpdateContent()
    {
        // Each content update refreshes the quad's corners from the box in pixel coordinates, so
        // moves and resizes reach the vertex array.
        if (FVAO != nullptr)
            FVAO->SetBBox(GetBBox().PixelCoords());
        UIComponent::VirtualUpdateContent();
    }

    void UIRectangle::VirtualOnDraw(UIRenderContext const& parContext)
    {
        // Without its program (reported at construction) the box draws only
        // its children.
        if (FShaderProgram != nullptr && !FShaderProgram->HasFailed() && FVAO != nullptr)
        {
            // The frame and the box are both sent in pixels, the unit the border size is given in.
            BoundingBox const frame = parContext.FMainBox->PixelCoords();
            BoundingBox const own = GetBBox().PixelCoords();
            FShaderProgram->Use();
            FShaderProgram->UpdateUniform2fv("uFramePosition", 1, frame.GetPosition().data());
            FShaderProgram->UpdateUniform2fv("uFrameSize", 1, frame.GetSize().data());
            FShaderProgram->UpdateUniform1f("uTransparency", FTransparency);
            FShaderProgram->UpdateUniform1ui("uBorderSize", FBorderSize);
            FShaderProgram->UpdateUniform4f("uBorderColor", FBorderColor.r, FBorderColor.g, FBorderColor.b,
                                            FBorderColor.a);
            FShaderProgram->UpdateUniform2fv("uSize", 1, own.GetSize().data());
            FVAO->Render();
        }
        // Children are drawn after the rectangle, so they appear on top of it, and they are drawn
        // even when the rectangle itself is skipped.
        UIContainer::VirtualOnDraw(parContext);
    }
} // namespace UI
} // namespace Global
