// The program's title: "Music Generator" above "Clavina", in two centred
// lines. One title travels between the screens; each hand-over moves it to
// the next screen's place and scale, gliding vertically while both lines
// grow or shrink. Render thread only.
#pragma once

#include "graphics/Sources/Animation.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UIGenericList.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "utility/Sources/MyVector.h"

namespace Global
{
namespace UI
{
    class UIManager;

    class UITitleController : public UIVerticalList, public UIController, public IAnimated
    {
    public:
        UITitleController(UIManager* parUIManager, UIFrameProperties const& parFrame, float parScale);
        ~UITitleController() override;

        // Moves to parFrame and parScale; a move still running continues
        // forwards from its mirrored point instead (parAnimation unused).
        void StartAnimation(UIFrameProperties const& parFrame, float parScale, Animation const& parAnimation);
        bool HasStopped() const override;

        UITextComponent* GetFirstLine() const { return FFirstLine.Get(); }
        UITextComponent* GetSecondLine() const { return FSecondLine.Get(); }
        // The font sizes last given to the two lines, in UI units.
        unsigned int GetFirstLineSize() const { return FFirstLineSize; }
        unsigned int GetSecondLineSize() const { return FSecondLineSize; }

    protected:
        void VirtualUpdate() override;
        void VirtualComputeContent() override;
        void VirtualUpdatePlacement() override;

    private:
        Animation FAnimation;
        float2 FStartPosition;
        float FStartScale;
        float FTargetScale;
        unsigned int FFirstLineBaseSize;
        unsigned int FSecondLineBaseSize;
        scopedptr<UITextComponent> FFirstLine;
        scopedptr<UITextComponent> FSecondLine;
        unsigned int FFirstLineSize;
        unsigned int FSecondLineSize;
    };
} // namespace UI
} // namespace Global
