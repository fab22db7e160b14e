// The plain box of the UI: a container that draws one solid rectangle with an
// optional border of whole pixels, then its children on top.
//
// Drawn by the program "rectangle" of the folder key "common". The fill
// colour lives in the vertex array; the border is sent as uniforms at every
// draw. Render thread only.
#pragma once

#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/UserInterface/UIContainer.h"

namespace Global
{
class RectangleVAO;
class ShaderProgram;

namespace UI
{
    class UIRectangle : public UIContainer
    {
    public:
        UIRectangle(UIFrameProperties const& properties, ColorRGBAf const& parColor);
        ~UIRectangle() override;

        // Takes effect at the next draw; nothing is invalidated.
        void SetColor(ColorRGBAf const& parColor);
        // Thickness in pixels (0: no border); read at the next draw.
        void SetBorder(unsigned int parBorderSize, ColorRGBAf const& parBorderColor);

    protected:
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;

        refptr<ShaderProgram> FShaderProgram;
        scopedptr<RectangleVAO> FVAO;
        unsigned int FBorderSize;
        ColorRGBAf FBorderColor;
    };
} // namespace UI
} // namespace Global
