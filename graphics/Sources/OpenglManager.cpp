/*
 * Brings up GLFW and the window manager on the render thread, sends GLFW errors to the error
 * assertion, and ends each frame with a buffer swap and an event poll; calls made before
 * InitWindow or after CloseWindow find no window manager and either assert or report the window as
 * closing.
 */
#include "graphics/Sources/OpenglManager.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    void ErrorCallback(int parError, char const* parDescription)
    {
        ASSERT_ERROR(false, "OpenglError: ", parError, " - ", parDescription != nullptr ? parDescription : "");
    }

    void CheckRenderThread()
    {
        // Without a thread manager the fatal assertion fires and the thread check is skipped.
        if (ASSERT_FATAL(ThreadManager::HasInstance()))
            ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));
    }
} // namespace

OpenglManager::OpenglManager() = default;

OpenglManager::~OpenglManager()
{
    ASSERT_WARNING(FWindow == nullptr);
    FWindow = nullptr;
}

void OpenglManager::InitWindow(WindowProperties const& parProperties)
{
    CheckRenderThread();
    glfwSetErrorCallback(ErrorCallback);
    // A failed init is only reported: the window manager is still created and asked to open its
    // window.
    if (glfwInit() != GLFW_TRUE)
        ASSERT_ERROR(false, "Error: glfwInit");
    FWindow = TRACKED_NEW WindowManager();
    FWindow->InitWindow(parProperties);
}

void OpenglManager::CloseWindow()
{
    CheckRenderThread();
    if (!ASSERT_FATAL(FWindow != nullptr))
        return;
    if (FWindow->HasWindow())
        FWindow->DestroyWindow();
    FWindow = nullptr;
}

void OpenglManager::RenderWindow() const
{
    CheckRenderThread();
    // A missing manager is an error, but a manager without a window just skips the frame.
    if (!ASSERT_ERROR(FWindow != nullptr) || !FWindow->HasWindow())
        return;
    glfwSwapBuffers(FWindow->GetWindow());
    glfwPollEvents();
}

bool OpenglManager::WindowShouldClose() const
{
    // No window manager, or a window that could not be created: nothing is
    // left to draw into, so the loop is told to close.
    if (FWindow == nullptr)
        return true;
    return FWindow->ShouldClose();
}
} // namespace Global
