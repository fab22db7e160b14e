// What drawing needs around a GL context: the thread registry with this
// thread as the render thread, the vertex-array and shader-program managers,
// and the common shader folder of the source tree.
#pragma once

#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/VAOManager.h"
#include "graphics/Tests/Drawing/GLContext.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <thread>

namespace DrawingTests
{
class DrawingTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        Global::ThreadManager::CreateInstance();
        Global::ThreadManager::GetInstance()->AddThread(Global::ThreadType::Render, std::this_thread::get_id());
        Global::VAOManager::CreateInstance();
        Global::ShaderProgramManager::CreateInstance();
        FOldGlobalPath = Global::gGlobalPath;
        Global::gGlobalPath = std::string(CLAVINA_SOURCE_DIR) + "/resources";
        Global::ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
    }

    void TearDown() override
    {
        Global::gGlobalPath = FOldGlobalPath;
        if (Global::ShaderProgramManager::HasInstance())
            Global::ShaderProgramManager::DeleteInstance();
        if (Global::VAOManager::HasInstance())
            Global::VAOManager::DeleteInstance();
        if (Global::ThreadManager::HasInstance())
            Global::ThreadManager::DeleteInstance();
    }

public:
    static Global::ShaderProgram* Program(char const* parName)
    {
        return Global::ShaderProgramManager::GetInstance()->LoadShaderProgram("common", parName);
    }

    // The UI's uniforms for a frame of parWidth x parHeight pixels at the origin.
    static void SetFrame(Global::ShaderProgram const& parProgram, float parWidth, float parHeight)
    {
        float const position[2] = {0.0f, 0.0f};
        float const size[2] = {parWidth, parHeight};
        parProgram.Use();
        parProgram.UpdateUniform2fv("uFramePosition", 1, position);
        parProgram.UpdateUniform2fv("uFrameSize", 1, size);
        parProgram.UpdateUniform1f("uTransparency", 1.0f);
    }

private:
    std::string FOldGlobalPath;
};

// The "<r> <g> <b> <a>" of one pixel of a top-down RGBA picture.
inline std::string Pixel(std::vector<unsigned char> const& parPicture, int parWidth, int parX, int parY)
{
    std::size_t const at = (std::size_t(parY) * parWidth + parX) * 4;
    return std::to_string(parPicture[at]) + " " + std::to_string(parPicture[at + 1]) + " " +
           std::to_string(parPicture[at + 2]) + " " + std::to_string(parPicture[at + 3]);
}

// The picture as one letter per pixel, a row per line, from parLegend
// ("<r> <g> <b> <a>" -> letter; '?' for anything else).
inline std::string Map(std::vector<unsigned char> const& parPicture, int parWidth, int parHeight,
                       std::vector<std::pair<std::string, char>> const& parLegend)
{
    std::string map;
    for (int y = 0; y < parHeight; ++y)
    {
        for (int x = 0; x < parWidth; ++x)
        {
            char letter = '?';
            std::string const pixel = Pixel(parPicture, parWidth, x, y);
            for (auto const& [color, name] : parLegend)
            {
                if (pixel == color)
                    letter = name;
            }
            map += letter;
        }
        map += '\n';
    }
    return map;
}
} // namespace DrawingTests
