/*
 * Creates and replaces the GLFW window with its OpenGL context, keeps standard cursors by shape,
 * and maps the cursor into the UI's coordinate box. The constructor creates the InputHandler
 * singleton and the destructor deletes it; by then the window must be destroyed and every cursor
 * unloaded. InitWindow builds the new window sharing objects with the old one, hands input over,
 * destroys the old window, makes the new context current, rebuilds every vertex array through
 * VAOManager::InitAll and attaches the input handler. SetCursor needs the shape loaded by
 * LoadCursor first, and SetBBoxForCursorPos sets the box that GetCursorPosition and
 * IsPositionInsideWindow use.
 */
#include "graphics/Sources/WindowManager.h"

#include "graphics/Sources/Inputs/InputCallbacks.h"
#include "graphics/Sources/VAOManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    void CheckRenderThread()
    {
        if (ASSERT_FATAL(ThreadManager::HasInstance()))
            ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));
    }
} // namespace

WindowManager::WindowManager()
    : FWindow(nullptr)
{
    InputHandler::CreateInstance();
}

WindowManager::~WindowManager()
{
    ASSERT_ERROR(FCursorMap.empty());
    ASSERT_ERROR(FWindow == nullptr);
    Singleton<InputHandler>::DeleteInstance();
}

void WindowManager::InitWindow(WindowProperties const& parProperties)
{
    CheckRenderThread();

    // Asks for an OpenGL 4.1 core, forward-compatible debug context.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // The window is not resizable, so the size recorded in FProperties stays the content size that
    // GetCursorPosition divides by.
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);

    // Without a monitor (no display, or GLFW not initialised) there is no
    // size to read: GLFW must not be asked for the mode of no monitor. The
    // error callback has said why, and window creation fails below.
    GLFWmonitor* const monitor = glfwGetPrimaryMonitor();
    GLFWvidmode const* const mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    int const modeWidth = mode != nullptr ? mode->width : 0;
    int const modeHeight = mode != nullptr ? mode->height : 0;

    // The record changes only once the new window exists.
    WindowProperties properties = FProperties;
    properties.title = parProperties.title;
    properties.fullscreen = parProperties.fullscreen;
    if (parProperties.fullscreen)
    {
        glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
        // glfwCreateWindow gets no monitor below, so fullscreen here is an undecorated window of
        // the monitor's size. With no video mode the size is 0 by 0.
        properties.width = static_cast<unsigned int>(modeWidth);
        properties.height = static_cast<unsigned int>(modeHeight);
    }
    else
    {
        glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
        properties.width = parProperties.width;
        properties.height = parProperties.height;
    }
    // Passing the old window as the last argument makes the new context share buffers with it,
    // which lets VAO::InitVAO delete the previous generation of buffers from the new context.
    GLFWwindow* const newWindow =
        glfwCreateWindow(static_cast<int>(properties.width), static_cast<int>(properties.height),
                         properties.title.c_str(), nullptr, FWindow);

    // The old window (or none) stays, and the render loop's close check
    // ends the program if there is none.
    if (!ASSERT_FATAL(newWindow != nullptr))
        return;

    if (FWindow != nullptr)
    {
        // Keys pressed while the new window was made went to the old one.
        if (InputHandler::HasInstance())
            InputHandler::GetInstance()->HandOverInput(newWindow);
        DestroyWindow();
    }
    FWindow = newWindow;
    FProperties = properties;

    int width = 0;
    int height = 0;
    glfwGetWindowSize(FWindow, &width, &height);
    ASSERT_ERROR(width == static_cast<signed>(FProperties.width));
    ASSERT_ERROR(height == static_cast<signed>(FProperties.height));
    if (mode != nullptr)
    {
        ASSERT_ERROR(mode->width >= static_cast<signed>(parProperties.width));
        ASSERT_ERROR(mode->height >= static_cast<signed>(parProperties.height));
    }

    // Centres the window on the monitor; for example, a 1920 by 1080 mode and an 800 by 600 window
    // give position 560, 240.
    if (!parProperties.fullscreen)
        glfwSetWindowPos(FWindow, (modeWidth - static_cast<signed>(parProperties.width)) / 2,
                         (modeHeight - static_cast<signed>(parProperties.height)) / 2);

    // The context is made current before any GL call below, since glEnable and every InitVAO act
    // on the current context.
    glfwMakeContextCurrent(FWindow);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Swap interval 0 means buffer swaps do not wait for vertical sync.
    glfwSwapInterval(0);

    // Vertex array objects are not shared between contexts.
    if (VAOManager::HasInstance())
        VAOManager::GetInstance()->InitAll();

    // The input handler is attached only after the old window is gone and the new one is recorded.
    if (ASSERT_FATAL(InputHandler::HasInstance()))
        InputHandler::GetInstance()->AttachWindow(this);
}

void WindowManager::DestroyWindow()
{
    if (!ASSERT_FATAL(FWindow != nullptr))
        return;
    // Input is detached before the GLFW window is destroyed.
    if (InputHandler::HasInstance())
        InputHandler::GetInstance()->DetachWindow();
    glfwDestroyWindow(FWindow);
    FWindow = nullptr;
}

void WindowManager::LoadCursor(int parShape)
{
    ASSERT_FATAL(FCursorMap.find(parShape) == FCursorMap.end());
    GLFWcursor* const cursor = glfwCreateStandardCursor(parShape);
    ASSERT_FATAL(cursor != nullptr);
    auto const previous = FCursorMap.find(parShape);
    if (previous != FCursorMap.end() && previous->second != nullptr)
        glfwDestroyCursor(previous->second); // keeps a second load from leaking the first
    FCursorMap[parShape] = cursor;
}

void WindowManager::UnloadCursor(int parShape)
{
    auto const it = FCursorMap.find(parShape);
    if (!ASSERT_FATAL(it != FCursorMap.end()))
        return;
    if (it->second != nullptr)
        glfwDestroyCursor(it->second);
    FCursorMap.erase(it);
}

void WindowManager::SetCursor(int parShape)
{
    auto const it = FCursorMap.find(parShape);
    ASSERT_FATAL(FCursorMap.find(parShape) != FCursorMap.end());
    // An unloaded shape gives glfwSetCursor a null cursor, which GLFW treats as the default arrow.
    if (FWindow != nullptr)
        glfwSetCursor(FWindow, it != FCursorMap.end() ? it->second : nullptr);
}

void WindowManager::ResetCursor()
{
    if (FWindow != nullptr)
        glfwSetCursor(FWindow, nullptr);
}

void WindowManager::ShowCursor()
{
    if (FWindow != nullptr)
        glfwSetInputMode(FWindow, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void WindowManager::HideCursor()
{
    if (FWindow != nullptr)
        glfwSetInputMode(FWindow, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

void WindowManager::SetBBoxForCursorPos(BoundingBox const& box)
{
    FCursorBBox = box;
}

float2 WindowManager::GetCursorPosition() const
{
    // Without a window there is no content area to map from.
    if (FWindow == nullptr || FProperties.width == 0 || FProperties.height == 0)
        return FCursorBBox.GetPosition();
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(FWindow, &x, &y);
    // The pixel position is scaled to 0..1 of the window, then mapped into FCursorBBox, and y is
    // not flipped. For example, an 800 by 600 window, the cursor at 400, 150 and a box at -1, -1
    // of size 2, 2 give 0, -0.5.
    float const u = static_cast<float>(x) / static_cast<float>(FProperties.width);
    float const v = static_cast<float>(y) / static_cast<float>(FProperties.height);
    float2 const& position = FCursorBBox.GetPosition();
    float2 const& size = FCursorBBox.GetSize();
    return float2(u * size.x() + position.x(), v * size.y() + position.y());
}

bool WindowManager::IsPositionInsideWindow(float2 const& position) const
{
    return FCursorBBox.IsPositionInBox(position);
}

GLFWwindow* WindowManager::GetWindow() const
{
    ASSERT_FATAL(FWindow != nullptr);
    return FWindow;
}

WindowProperties const& WindowManager::GetProperties() const
{
    ASSERT_ERROR(FWindow != nullptr);
    return FProperties;
}

bool WindowManager::ShouldClose() const
{
    // With no window the render loop is told to close.
    if (!ASSERT_FATAL(FWindow != nullptr))
        return true;
    return glfwWindowShouldClose(FWindow) != 0;
}
} // namespace Global
