// Owner of GLFW and of the window manager; ends each frame with a buffer
// swap and the event poll (where the input callbacks run).
// Render thread only.
#pragma once

#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
class OpenglManager : public virtual SmartPointer
{
public:
    OpenglManager();
    ~OpenglManager();

    // Initialises GLFW and opens the first window; called once.
    void InitWindow(WindowProperties const& parProperties);
    void CloseWindow();
    void RenderWindow() const;
    bool WindowShouldClose() const;
    WindowManager* GetWindow() const { return FWindow.Get(); }

private:
    scopedptr<WindowManager> FWindow;
};
} // namespace Global
