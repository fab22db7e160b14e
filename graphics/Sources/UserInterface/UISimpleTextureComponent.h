// A container that draws one texture on its box, tinted by two colours, then
// its children on top. Each axis may take its size from the texture (one
// texel per window pixel) instead of the frame properties.
//
// Drawn by the program "simpletexture" of the folder key "common". Render
// thread only.
#pragma once

#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/UserInterface/UIContainer.h"

namespace Global
{
class ShaderProgram;
class SimpleTextureVAO;
class Texture;

namespace UI
{
    class UISimpleTextureComponent : public UIContainer
    {
    public:
        // parTexture may be null (set one before the first draw).
        UISimpleTextureComponent(UIFrameProperties const& properties, Texture* parTexture, bool parSizeXFromTexture,
                                 bool parSizeYFromTexture);
        ~UISimpleTextureComponent() override;

        // Invalidates the axes that follow the texture, even for the same one.
        void SetTexture(Texture* parTexture);
        Texture* GetTexture() const { return FTexture.Get(); }
        // Sent as "uColor" and "uColorFilter" at the next draw.
        void SetColor(ColorRGBAf const& parColor);
        void SetColorFilter(ColorRGBAf const& parColorFilter);
        ColorRGBAf const& GetColor() const { return FColor; }
        ColorRGBAf const& GetColorFilter() const { return FColorFilter; }

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;

        refptr<Texture> FTexture;
        refptr<ShaderProgram> FShaderProgram;
        scopedptr<SimpleTextureVAO> FVAO;
        ColorRGBAf FColor;
        ColorRGBAf FColorFilter;
        bool FSizeXFromTexture;
        bool FSizeYFromTexture;
    };
} // namespace UI
} // namespace Global
