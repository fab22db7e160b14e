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

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void CharacterCallback(GLFWwindow* window, unsigned int codepoint, int mods);
void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void CursorPositionCallback(GLFWwindow* window, double x, double y);
void ScrollCallback(GLFWwindow* window, double xoffset, double yoffset);

class KeyInputSynchronisationItem : public ISynchronisationItemToRender
{
public:
    KeyInputSynchronisationItem(int key, signed char action);
    void VirtualExecute() override;

private:
    int FKey;
    signed char FAction;
};

class CharacterInputSynchronisationItem : public ISynchronisationItemToRender
{
public:
    explicit CharacterInputSynchronisationItem(unsigned int codepoint);
    void VirtualExecute() override;

private:
    unsigned int FCodePoint;
};

class MouseButtonSynchronisationItem : public ISynchronisationItemToRender
{
public:
    MouseButtonSynchronisationItem(float2 const& position, int button, signed char action);
    void VirtualExecute() override;

private:
    float2 FPosition; // cursor-box coordinates, read when GLFW reported the click
    int FButton;
    signed char FAction;
};

class ScrollSynchronisationItem : public ISynchronisationItemToRender
{
public:
    ScrollSynchronisationItem(float2 const& position, float2 const& offset);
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
    explicit CursorMoveSynchronisationItem(WindowManager const* window);

    // False (after a report) when no window is observed.
    bool GetCurrentCursorPos(float2& parout) const;
    void OnCursorMove() { Modify(); }
    void SetWindow(WindowManager const* window);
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

    void OnKeyCallback(int key, int action) const;
    void OnCharacterCallback(unsigned int codepoint) const;
    void OnMouseButtonCallback(int button, int action) const;
    void OnCursorPositionCallback(double x, double y);
    void OnScrollCallback(double xoffset, double yoffset) const;

private:
    static void SetCallbacks(GLFWwindow* parWindow);

    safeptr<WindowManager const> FWindow;
    scopedptr<CursorMoveSynchronisationItem> FCursorMoveItem;
};
} // namespace Global
