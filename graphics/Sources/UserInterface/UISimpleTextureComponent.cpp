// Textured quad component: size from the texture, vertex array and draw.
#include "graphics/Sources/UserInterface/UISimpleTextureComponent.h"

#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/SimpleTextureVAO.h"
#include "graphics/Sources/Texture.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    UISimpleTextureComponent::UISimpleTextureComponent(UIFrameProperties const& properties, Texture* parTexture,
                                                       bool parSizeXFromTexture, bool parSizeYFromTexture)
        : UIContainer(properties)
        , FColor()
        , FColorFilter()
        , FSizeXFromTexture(parSizeXFromTexture)
        , FSizeYFromTexture(parSizeYFromTexture)
    {
        // Setting the texture first invalidates the texture-driven axes before the first
        // placement; with a null texture, placement keeps the frame size.
        SetTexture(parTexture);
        if (!ASSERT_FATAL(ShaderProgramManager::HasInstance()))
            return;
        FShaderProgram = ShaderProgramManager::GetInstance()->LoadShaderProgram("common", "simpletexture");
        if (!ASSERT_FATAL(FShaderProgram != nullptr))
            return;
        // Built with an empty box; VirtualUpdateContent fills it once the component is placed.
        FVAO = TRACKED_NEW SimpleTextureVAO(FShaderProgram->GetID(), BoundingBox());
        ASSERT_FATAL(FVAO != nullptr);
    }

    UISimpleTextureComponent::~UISimpleTextureComponent()
    {
        // The vertex array goes before the program it was built on, then the texture reference.
        FVAO = nullptr;
        FShaderProgram = nullptr;
        FTexture = nullptr;
    }

    void UISimpleTextureComponent::SetTexture(Texture* parTexture)
    {
        FTexture = parTexture;
        if (FSizeXFromTexture)
            InvalidateSizeX();
        if (FSizeYFromTexture)
            InvalidateSizeY();
    }

    void UISimpleTextureComponent::SetColor(ColorRGBAf const& parColor)
    {
        FColor = parColor;
    }

    void UISimpleTextureComponent::SetColorFilter(ColorRGBAf const& parColorFilter)
    {
        FColorFilter = parColorFilter;
    }

    void UISimpleTextureComponent::VirtualUpdatePlacement()
    {
        // The base places the box from the frame properties first; the texture-driven axes then
        // overwrite that size.
        UIContainer::VirtualUpdatePlacement();
        if (FTexture == nullptr || (!FSizeXFromTexture && !FSizeYFromTexture))
            return;
        float const width = static_cast<float>(FTexture->GetWidth());
        float const height = static_cast<float>(FTexture->GetHeight());
        float2 size = GetSize();
        // Example at gPixelRatio 2 with a 200x100 texture: both axes give 100x50 UI units; X only,
        // with a frame height of 30, gives 30*200/100 = 60 wide; a zero texture dimension gives 0
        // instead of dividing by it.
        if (FSizeXFromTexture && FSizeYFromTexture)
            size = float2(width / gPixelRatio, height / gPixelRatio);
        else if (FSizeXFromTexture)
            // The texture's proportions at the height of the frame properties.
            size.x() = height != 0.f ? size.y() * width / height : 0.f;
        else
            size.y() = width != 0.f ? size.x() * height / width : 0.f;
        SetSize(size);
        // Position and origin depend on the size, so they are computed again for the new one.
        InvalidatePosition();
        ComputePosition();
        ComputeOrigin();
    }

    void UISimpleTextureComponent::VirtualUpdateContent()
    {
        if (FVAO != nullptr)
            FVAO->SetBBox(GetBBox().PixelCoords());
        UIComponent::VirtualUpdateContent();
    }

    void UISimpleTextureComponent::VirtualOnDraw(UIRenderContext const& parContext)
    {
        // Without a texture (reported), with a texture whose file failed or a
        // program that failed (both reported when made) the quad draws only
        // its children.
        if (ASSERT_FATAL(FTexture != nullptr) && !FTexture->HasFailed() && FShaderProgram != nullptr &&
            !FShaderProgram->HasFailed() && FVAO != nullptr)
        {
            BoundingBox const frame = parContext.FMainBox->PixelCoords();
            // The texture is bound before the program is used and its uniforms are set, then the
            // quad is rendered with it.
            FTexture->Bind();
            FShaderProgram->Use();
            FShaderProgram->UpdateUniform2fv("uFramePosition", 1, frame.GetPosition().data());
            FShaderProgram->UpdateUniform2fv("uFrameSize", 1, frame.GetSize().data());
            FShaderProgram->UpdateUniform1f("uTransparency", FTransparency);
            // The colour and filter stored by the setters are sent as they stand on every draw;
            // nothing holds them between draws.
            FShaderProgram->UpdateUniform4f("uColor", FColor.r, FColor.g, FColor.b, FColor.a);
            FShaderProgram->UpdateUniform4f("uColorFilter", FColorFilter.r, FColorFilter.g, FColorFilter.b,
                                            FColorFilter.a);
            FVAO->Render();
        }
        // Children draw after the quad, on top, whether or not the quad itself drew.
        UIContainer::VirtualOnDraw(parContext);
    }
} // namespace UI
} // namespace Global
