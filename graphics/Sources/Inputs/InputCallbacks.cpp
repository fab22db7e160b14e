/*
 * Carries GLFW input from the window to the input manager through the render queue. GLFW calls the
 * free callbacks during glfwPollEvents, and they forward to the InputHandler singleton. The
 * handler posts one item per key, character, click or scroll; when the queue runs an item, it
 * calls the matching InputManager method. Cursor motion only marks one permanent item, which reads
 * the position itself when it runs. The handler must exist before callbacks are installed,
 * AttachWindow installs them and sets up the cursor item, and DetachWindow removes them before the
 * GLFW window goes.
 */
#include "graphics/Sources/Inputs/InputCallbacks.h"

#include "graphics/Sources/Inputs/InputManager.h"
#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
// ---- GLFW callbacks -------------------------------------------------------

void KeyCallback(GLFWwindow*, int parKey, int, int parAction, int)
{
    // GLFW calls this only after SetCallbacks has installed it; the window, scancode and modifier
    // arguments are dropped, so only key and action reach the handler.
    if (ASSERT_FATAL(InputHandler::HasInstance()))
        InputHandler::GetInstance()->OnKeyCallback(parKey, parAction);
}

// Installed with glfwSetCharModsCallback, so characters typed with modifiers arrive too; the
// modifier bits are discarded here.
void CharacterCallback(GLFWwindow*, unsigned int parCodePoint, int)
{
    if (ASSERT_FATAL(InputHandler::HasInstance()))
        InputHandler::GetInstance()->OnCharacterCallback(parCodePoint);
}

// GLFW passes button and action but no position; the handler reads the position itself from the
// cursor item.
void MouseButtonCallback(GLFWwindow*, int parButton, int parAction, int)
{
    if (ASSERT_FATAL(InputHandler::HasInstance()))
        InputHandler::GetInstance()->OnMouseButtonCallback(parButton, parAction);
}

// The coordinates are ignored: the handler only marks the cursor item, which reads the position
// when it runs.
void CursorPositionCallback(GLFWwindow*, double parX, double parY)
{
    if (ASSERT_FATAL(InputHandler::HasInstance()))
        InputHandler::GetInstance()->OnCursorPositionCallback(parX, parY);
}

void ScrollCallback(GLFWwindow*, double parXOffset, double parYOffset)
{
    if (ASSERT_FATAL(InputHandler::HasInstance()))
        InputHandler::GetInstance()->OnScrollCallback(parXOffset, parYOffset);
}

// ---- one-shot items -------------------------------------------------------

KeyInputSynchronisationItem::KeyInputSynchronisationItem(int parKey, signed char parAction)
    : FKey(parKey)
    , FAction(parAction)
{
}

// FAction is the GLFW action narrowed to signed char by OnKeyCallback; release, press and repeat
// (0, 1, 2) fit.
void KeyInputSynchronisationItem::VirtualExecute()
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->OnKeyEvent(FKey, FAction);
}

CharacterInputSynchronisationItem::CharacterInputSynchronisationItem(unsigned int parCodePoint)
    : FCodePoint(parCodePoint)
{
}

void CharacterInputSynchronisationItem::VirtualExecute()
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->CharacterEvent(FCodePoint);
}

MouseButtonSynchronisationItem::MouseButtonSynchronisationItem(float2 const& parPosition, int parButton,
                                                               signed char parAction)
    : FPosition(parPosition)
    , FButton(parButton)
    , FAction(parAction)
{
}

void MouseButtonSynchronisationItem::VirtualExecute()
{
    // FPosition was read when the callback fired, so the click keeps where it happened even if the
    // cursor moved before this pass.
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->MouseButtonEvent(FPosition, FButton, FAction);
}

ScrollSynchronisationItem::ScrollSynchronisationItem(float2 const& parPosition, float2 const& parOffset)
    : FPosition(parPosition)
    , FOffset(parOffset)
{
}

void ScrollSynchronisationItem::VirtualExecute()
{
    // The offsets were narrowed from double to float in OnScrollCallback.
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->OnScrollEvent(FPosition, FOffset);
}

// ---- cursor-move item -----------------------------------------------------

CursorMoveSynchronisationItem::CursorMoveSynchronisationItem(WindowManager const* parWindow)
    : FWindow(parWindow)
    , FLastCursorPos(0.f, 0.f)
{
    // Seeds the last position with the real cursor, so the first delivered move starts where the
    // cursor was and not at (0,0); with no window it stays (0,0).
    GetCurrentCursorPos(FLastCursorPos);
}

bool CursorMoveSynchronisationItem::GetCurrentCursorPos(float2& parout) const
{
    // After DetachWindow the item has no window: the assert reports and the caller gets false with
    // parout untouched.
    if (!ASSERT_FATAL(FWindow != nullptr))
        return false;
    parout = FWindow->GetCursorPosition();
    return true;
}

void CursorMoveSynchronisationItem::SetWindow(WindowManager const* parWindow)
{
    // DetachWindow passes nullptr and AttachWindow the new manager; FLastCursorPos is kept across
    // the change.
    FWindow = parWindow;
}

void CursorMoveSynchronisationItem::VirtualExecute()
{
    float2 current(0.f, 0.f);
    // Without a window nothing is delivered and FLastCursorPos stays for the next pass.
    if (!GetCurrentCursorPos(current))
        return;
    if (!ASSERT_FATAL(InputManager::HasInstance()))
        return;
    // One move per pass: if the cursor went (0,0) to (5,0) to (9,3) between passes, listeners get
    // only (0,0) to (9,3).
    InputManager::GetInstance()->CursorMoveEvent(FLastCursorPos, current);
    // Updated only after a delivery, so the next move starts from the position listeners last saw.
    FLastCursorPos = current;
}

// ---- input handler --------------------------------------------------------

void InputHandler::CreateInstance()
{
    ASSERT_ERROR(FInstance == nullptr);
    FInstance = TRACKED_NEW InputHandler();
}

InputHandler::InputHandler() = default;

InputHandler::~InputHandler()
{
    // Drops the scopedptr's hold on the permanent cursor item before the window reference is
    // cleared.
    FCursorMoveItem = nullptr;
    FWindow = nullptr;
}

void InputHandler::AttachWindow(WindowManager* parWindow)
{
    // Expects no window to be attached yet; a null window is rejected below before anything
    // changes.
    ASSERT_ERROR(FWindow == nullptr);
    if (!ASSERT_FATAL(parWindow != nullptr))
        return;
    FWindow = parWindow;

    GLFWwindow* const window = parWindow->GetWindow();
    // FWindow is already set here, so a manager without a GLFW window stays attached but gets no
    // callbacks and no cursor item.
    if (window == nullptr)
        return;
    SetCallbacks(window);

    // The cursor item is posted once and stays queued; a later attach only points it at the new
    // window, so FLastCursorPos carries over.
    if (FCursorMoveItem == nullptr)
        FCursorMoveItem = ISynchronisationItem::Post(TRACKED_NEW CursorMoveSynchronisationItem(parWindow));
    else
        FCursorMoveItem->SetWindow(parWindow);
}

void InputHandler::HandOverInput(GLFWwindow* parNewWindow)
{
    // Does nothing unless a manager with a GLFW window is attached; the old window's callbacks are
    // left installed.
    if (!ASSERT_FATAL(parNewWindow != nullptr) || FWindow == nullptr || !FWindow->HasWindow())
        return;
    SetCallbacks(parNewWindow);
    // A round trip to the server: every event it sent before (to the old
    // window, which had the focus until the new one took it) is read.
    int width = 0;
    int height = 0;
    glfwGetWindowSize(parNewWindow, &width, &height);
    // The callbacks it triggers run inside this call and post their items now, so those events
    // reach the input manager at the next pass.
    glfwPollEvents();
}

void InputHandler::SetCallbacks(GLFWwindow* parWindow)
{
    // Each setter replaces whatever callback GLFW held for this window; all five route to the free
    // functions above.
    glfwSetKeyCallback(parWindow, KeyCallback);
    glfwSetCharModsCallback(parWindow, CharacterCallback);
    glfwSetMouseButtonCallback(parWindow, MouseButtonCallback);
    glfwSetCursorPosCallback(parWindow, CursorPositionCallback);
    glfwSetScrollCallback(parWindow, ScrollCallback);
}

void InputHandler::DetachWindow()
{
    // Requires an attached manager; callbacks are cleared only while it still has its GLFW window.
    if (!ASSERT_FATAL(FWindow != nullptr))
        return;
    if (FWindow->HasWindow())
    {
        GLFWwindow* const window = FWindow->GetWindow();
        glfwSetKeyCallback(window, nullptr);
        glfwSetCharModsCallback(window, nullptr);
        glfwSetMouseButtonCallback(window, nullptr);
        glfwSetCursorPosCallback(window, nullptr);
        glfwSetScrollCallback(window, nullptr);
    }

    // The item stays queued, but with no window its passes deliver nothing until AttachWindow
    // gives it one.
    if (ASSERT_ERROR(FCursorMoveItem != nullptr))
        FCursorMoveItem->SetWindow(nullptr);
    FWindow = nullptr;
}

void InputHandler::OnKeyCallback(int parKey, int parAction) const
{
    // One item per key event; the action is narrowed to signed char to match what the items and
    // KeyEvent carry.
    ISynchronisationItem::Post(TRACKED_NEW KeyInputSynchronisationItem(parKey, static_cast<signed char>(parAction)));
}

void InputHandler::OnCharacterCallback(unsigned int parCodePoint) const
{
    ISynchronisationItem::Post(TRACKED_NEW CharacterInputSynchronisationItem(parCodePoint));
}

void InputHandler::OnMouseButtonCallback(int parButton, int parAction) const
{
    float2 position(0.f, 0.f);
    // The position comes from the permanent item; with no item or no window the click is dropped
    // and nothing is posted.
    if (ASSERT_FATAL(FCursorMoveItem != nullptr) && FCursorMoveItem->GetCurrentCursorPos(position))
        ISynchronisationItem::Post(
            TRACKED_NEW MouseButtonSynchronisationItem(position, parButton, static_cast<signed char>(parAction)));
}

void InputHandler::OnCursorPositionCallback(double, double)
{
    // Only marks the item, so however many moves arrive before the next pass, it runs once.
    if (ASSERT_FATAL(FCursorMoveItem != nullptr))
        FCursorMoveItem->OnCursorMove();
}

void InputHandler::OnScrollCallback(double parXOffset, double parYOffset) const
{
    float2 position(0.f, 0.f);
    // Same position rule as clicks: no window, no scroll item.
    if (ASSERT_FATAL(FCursorMoveItem != nullptr) && FCursorMoveItem->GetCurrentCursorPos(position))
        ISynchronisationItem::Post(TRACKED_NEW ScrollSynchronisationItem(
            position, float2(static_cast<float>(parXOffset), static_cast<float>(parYOffset))));
}
} // namespace Global
