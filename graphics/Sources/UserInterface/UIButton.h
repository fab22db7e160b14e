// Buttons: hover and press tracking (UIButton), the listener they call
// (UIButtonListener), and the button with a visual child, a feedback and an
// optional key binding (UIGenericButton, in UIGenericButton.h).
//
// Mouse and cursor events arrive in UI units from the input layer given at
// construction. Render thread only.
#pragma once

#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIContainer.h"

namespace Global
{
class WindowManager;

namespace UI
{
    class UIButtonListener : public virtual SmartPointer
    {
    public:
        virtual ~UIButtonListener() {}
        void OnCall(int parId) { VirtualOnCall(parId); }

    protected:
        virtual void VirtualOnCall(int parId) = 0;
    };

    class UIButton : public UIContainer, public AMouseButtonListener, public ACursorMoveListener
    {
    public:
        UIButton(UIFrameProperties const& parProperties, WindowManager* parWindow, unsigned int parLayer);
        ~UIButton() override;

        bool IsHovered() const { return FIsHovered; }
        bool IsPressed() const { return FIsPressed; }

    protected:
        // A button that moved or appeared under a still cursor takes its
        // hover state from the window's cursor position.
        void VirtualUpdateContent() override;
        void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) override;
        void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override;

        virtual void VirtualOnMouseEnter() = 0;
        virtual void VirtualOnMouseLeave() = 0;
        virtual void VirtualOnMousePress() = 0;
        // Called with FIsPressed still set; FIsHovered tells where it ended.
        virtual void VirtualOnMouseRelease() = 0;

        bool FIsHovered;
        bool FIsPressed;
        safeptr<WindowManager> FWindow;
    };
} // namespace UI
} // namespace Global
