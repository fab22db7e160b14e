// Input capture: the GLFW input callbacks turn each event into a render
// work item, which hands it to the input manager at the start of the next
// frame. Keys, characters, buttons and scrolls travel one item per event;
// cursor moves are coalesced in one permanent item that reads the cursor
// itself, at most once per pass of the render queue, and runs before the
// frame's other input items.
// Render thread only (the callbacks run inside glfwPollEvents).
#pragma once

#include "utility/Sources/MyVector.h"
#include "utility/Sources/Singleton.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

struct GLFWwindow;

namespace Global
{
class WindowManager;

void KeyCallback(GLFWwindow* parWindow, int parKey, int parScancode, int parAction, int parMods);
void CharacterCallback(GLFWwindow* parWindow, unsigned int parCodePoint, int parMods);
void MouseButtonCallback(GLFWwindow* parWindow, int parButton, int parAction, int parMods);
void CursorPositionCallback(GLFWwindow* parWindow, double parX, double parY);
void ScrollCallback(GLFWwindow* parWindow, double parXOffset, double parYOffset);

class KeyInputSynchronisationItem : public ISynchronisationItemToRender
{
public:
    KeyInputSynchronisationItem(int parKey, signed char parAction);
    void VirtualExecute() override;

private:
    int FKey;
    signed char FAction;
};

class CharacterInputSynchronisationItem : public ISynchronisationItemToRender
{
public:
    explicit CharacterInputSynchronisationItem(unsigned int parCodePoint);
    void VirtualExecute() override;

private:
    unsigned int FCodePoint;
};

class MouseButtonSynchronisationItem : public ISynchronisationItemToRender
{
public:
    MouseButtonSynchronisationItem(float2 const& parPosition, int parButton, signed char parAction);
    void VirtualExecute() override;

private:
    float2 FPosition; // cursor-box coordinates, read when GLFW reported the click
    int FButton;
    signed char FAction;
};

class ScrollSynchronisationItem : public ISynchronisationItemToRender
{
public:
    ScrollSynchronisationItem(float2 const& parPosition, float2 const& parOffset);
    void VirtualExecute() override;

private:
    float2 FPosition;
    float2 FOffset;
};

// Marked by every cursor callback; at the next pass it delivers one move
// from the last delivered position to the position read at the pass.
class CursorMoveSynchronisationItem : public APermanentSynchronisationItemToRender
{
public:
    explicit CursorMoveSynchronisationItem(WindowManager const* parWindow);

    // False (after a report) when no window is observed.
    bool GetCurrentCursorPos(float2& parout) const;
    void OnCursorMove() { Modify(); }
    void SetWindow(WindowManager const* parWindow);
    void VirtualExecute() override;

private:
    safeptr<WindowManager const> FWindow;
    float2 FLastCursorPos;
};

class InputHandler : public Singleton<InputHandler>
{
public:
    static void CreateInstance();

    InputHandler();
    ~InputHandler();

    void AttachWindow(WindowManager* parWindow);
    void DetachWindow();
    // The attached window is about to be replaced by parNewWindow (created,
    // not yet attached): the new window gets the callbacks at once, and what
    // the old one has received (a key pressed while the new one was being
    // made) is dispatched now rather than lost with it. Render thread.
    void HandOverInput(GLFWwindow* parNewWindow);

    void OnKeyCallback(int parKey, int parAction) const;
    void OnCharacterCallback(unsigned int parCodePoint) const;
    void OnMouseButtonCallback(int parButton, int parAction) const;
    void OnCursorPositionCallback(double parX, double parY);
    void OnScrollCallback(double parXOffset, double parYOffset) const;

private:
    static void SetCallbacks(GLFWwindow* parWindow);

    safeptr<WindowManager const> FWindow;
    scopedptr<CursorMoveSynchronisationItem> FCursorMoveItem;
};
} // namespace Global
