// Hover and press tracking of buttons.
#include "graphics/Sources/UserInterface/UIButton.h"

#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/Assert.h"

#include <GLFW/glfw3.h> // for the mouse button and action codes

namespace Global
{
namespace UI
{
    UIButton::UIButton(UIFrameProperties const& parProperties, WindowManager* parWindow, unsigned int parLayer)
        : UIContainer(parProperties)
        , AMouseButtonListener(parLayer)
        , ACursorMoveListener(parLayer)
        , FIsHovered(false)
        , FIsPressed(false)
        , FWindow(parWindow)
    {
        ASSERT_FATAL(FWindow != nullptr);
    }

    UIButton::~UIButton()
    {
        FWindow = nullptr;
    }

    void UIButton::VirtualUpdateContent()
    {
        if (FWindow != nullptr)
        {
            float2 const position = FWindow->GetCursorPosition();
            VirtualOnCursorMoveEvent(position, position);
        }
        UIComponent::VirtualUpdateContent();
    }

    void UIButton::VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction)
    {
        if (parButton != GLFW_MOUSE_BUTTON_LEFT)
            return;
        if (!HasValidPlacement())
        {
            // Not placed again since a move or a resize: no box to test. A
            // press is not taken, a release ends a press without a call; the
            // content update that follows the placement looks at the cursor.
            if (parAction == GLFW_RELEASE && FIsPressed)
            {
                FIsHovered = false;
                VirtualOnMouseRelease();
                FIsPressed = false;
            }
            return;
        }
        bool const inside = GetBBox().IsPositionInBox(parPosition);
        if (!FIsHovered && inside)
        {
            VirtualOnMouseEnter();
            FIsHovered = true;
        }
        else if (FIsHovered && !inside)
        {
            VirtualOnMouseLeave();
            FIsHovered = false;
        }

        if (parAction == GLFW_PRESS && FIsHovered)
        {
            ASSERT_WARNING(FIsPressed == false);
            FIsPressed = true;
            VirtualOnMousePress();
        }
        else if (parAction == GLFW_RELEASE && FIsPressed)
        {
            VirtualOnMouseRelease();
            FIsPressed = false;
        }
    }

    void UIButton::VirtualOnCursorMoveEvent(float2 const& /*parPrevious*/, float2 const& parCurrent)
    {
        if (!HasValidPlacement())
            return;
        bool const inside = GetBBox().IsPositionInBox(parCurrent);
        if (inside && !FIsHovered)
            VirtualOnMouseEnter();
        else if (!inside && FIsHovered)
            VirtualOnMouseLeave();
        FIsHovered = inside;
    }
} // namespace UI
} // namespace Global
