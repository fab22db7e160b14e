// What window code expects around it: the render-thread world of
// InputFixture.h plus the vertex-array and shader-program managers, with the
// resource path on the repository's resources folder. GLFW is initialised by
// the first window and stays so, as in the program.
#pragma once

#include "InputFixture.h"

#include "graphics/Sources/OpenglManager.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/VAOManager.h"
#include "utility/Sources/GlobalPath.h"

#include <GLFW/glfw3.h>

#include <array>

namespace WindowTests
{
inline WindowProperties Windowed(unsigned int parWidth, unsigned int parHeight)
{
    WindowProperties properties;
    properties.title = "Clavina tests";
    properties.width = parWidth;
    properties.height = parHeight;
    properties.fullscreen = false;
    return properties;
}

inline WindowProperties Fullscreen()
{
    WindowProperties properties;
    properties.title = "Clavina tests";
    properties.fullscreen = true;
    return properties;
}

// One pixel of the current draw target, (x, y) from the top-left corner.
inline std::array<int, 4> ReadPixel(int parX, int parY, int parHeight)
{
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(parX, parHeight - 1 - parY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

class WindowFixture : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        FSavedPath = gGlobalPath;
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        VAOManager::CreateInstance();
        ShaderProgramManager::CreateInstance();
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
    }

    void TearDown() override
    {
        Singleton<ShaderProgramManager>::DeleteInstance();
        Singleton<VAOManager>::DeleteInstance();
        SetGlobalPath(FSavedPath.c_str());
        RenderThreadFixture::TearDown();
    }

    // Runs one pass of the normal render queue, as a frame does.
    static void RunRenderQueue() { SynchronisationManagerToRender::GetInstance()->ExecuteAll(); }

    std::string FSavedPath;
};
} // namespace WindowTests
