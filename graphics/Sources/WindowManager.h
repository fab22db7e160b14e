// The GLFW window and its OpenGL 4.1 core context: creation and
// re-creation (windowed or borderless fullscreen), mouse cursors, and the
// mapping of the cursor position into the application's cursor box.
// Render thread only: GLFW and the context are used from no other thread.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "utility/Sources/MyVector.h"
#include "utility/Sources/SmartPointer.h"

#include <string>
#include <unordered_map>

struct GLFWwindow;
struct GLFWcursor;

namespace Global
{
struct WindowProperties
{
    std::string title;
    unsigned int width = 0;  // screen coordinates
    unsigned int height = 0; // screen coordinates
    bool fullscreen = false; // borderless window of the primary monitor's size
};

class WindowManager : public virtual SmartPointer
{
public:
    WindowManager();
    ~WindowManager();

    // Creates the window, or replaces the current one; the new context shares
    // the old one's textures, buffers and programs. After a failed creation
    // the previous window (or none) stays in place.
    void InitWindow(WindowProperties const& parProperties);
    void DestroyWindow();

    void LoadCursor(int parShape);
    void UnloadCursor(int parShape);
    void SetCursor(int parShape);
    void ResetCursor();
    void ShowCursor();
    void HideCursor();

    void SetBBoxForCursorPos(BoundingBox const& box);
    // Current cursor position in cursor-box coordinates.
    float2 GetCursorPosition() const;
    bool IsPositionInsideWindow(float2 const& position) const;

    GLFWwindow* GetWindow() const;
    bool HasWindow() const { return FWindow != nullptr; }
    WindowProperties const& GetProperties() const;
    // True once the user asked to close the window; also true when there is
    // no window, so that the render loop ends instead of drawing nowhere.
    bool ShouldClose() const;

private:
    GLFWwindow* FWindow;
    WindowProperties FProperties;
    BoundingBox FCursorBBox;
    std::unordered_map<int, GLFWcursor*> FCursorMap;
};
} // namespace Global
