// The animated backdrop of the main menu and the piano screen: one point
// carrying the component's box, spread and drawn by the "background" program
// of the "clavina" shader folder, which animates its lines from the time
// since the component was created. Render thread only.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/UserInterface/UIComponent.h"
#include "graphics/Sources/VAO.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Timer.h"

namespace Global
{
// One vertex array with the attribute "bbox" (4 floats, location 0): the box
// corners in UI units divided by 1600.
class LinesBackgroundVAO : public VAO
{
public:
    LinesBackgroundVAO(unsigned int parProgramID, BoundingBox const& parBox);
    ~LinesBackgroundVAO() override;

    void Render() const override;
    // Rewrites the 16 bytes of "bbox".
    void SetBBox(BoundingBox const& parBox);
    BoundingBox const& GetBBox() const { return FBox; }

protected:
    void VirtualInitVAO() override;

private:
    unsigned int FBBoxVBO;
    BoundingBox FBox;
};

namespace UI
{
    class LinesBackgroundComponent : public UIComponent
    {
    public:
        explicit LinesBackgroundComponent(UIFrameProperties const& parProperties);
        ~LinesBackgroundComponent() override;

        LinesBackgroundVAO const* GetVAO() const { return FVAO.Get(); }

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;

    private:
        refptr<ShaderProgram> FShaderProgram;
        scopedptr<LinesBackgroundVAO> FVAO;
        Timer FTimer; // never reset: the lines run on across screen changes
    };
} // namespace UI
} // namespace Global
