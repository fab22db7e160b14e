// Hover and press tracking of buttons.
#include "graphics/Sources/UserInterface/UIButton.h"

#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/Assert.h"

#include <GLFW/glfw3.h> // for the mouse button and action codes

namespace Global
{
namespace UI
{
    UIButton::UIButton(UIFrameProperties const& properties, WindowManager* window, unsigned int layer)
        : UIContainer(properties)
        , AMouseButtonListener(layer)
        , ACursorMoveListener(layer)
        , FIsHovered(false)
        , FIsPressed(false)
        , FWindow(window)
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

    void UIButton::VirtualOnMouseButtonEvent(float2 const& position, int button, signed char action)
    {
        if (button != GLFW_MOUSE_BUTTON_LEFT)
            return;
        if (!HasValidPlacement())
        {
            // Not placed again since a move or a resize: no box to test. A
            // press is not taken, a release ends a press without a call; the
            // content update that follows the placement looks at the cursor.
            if (action == GLFW_RELEASE && FIsPressed)
            {
                FIsHovered = false;
                VirtualOnMouseRelease();
                FIsPressed = false;
            }
            return;
        }
        bool const inside = GetBBox().IsPositionInBox(position);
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

        if (action == GLFW_PRESS && FIsHovered)
        {
            ASSERT_WARNING(FIsPressed == false);
            FIsPressed = true;
            VirtualOnMousePress();
        }
        else if (action == GLFW_RELEASE && FIsPressed)
        {
            VirtualOnMouseRelease();
            FIsPressed = false;
        }
    }

    void UIButton::VirtualOnCursorMoveEvent(float2 const& /*previous*/, float2 const& current)
    {
        if (!HasValidPlacement())
            return;
        bool const inside = GetBBox().IsPositionInBox(current);
        if (inside && !FIsHovered)
            VirtualOnMouseEnter();
        else if (!inside && FIsHovered)
            VirtualOnMouseLeave();
        FIsHovered = inside;
    }
} // namespace UI
} // namespace Global
