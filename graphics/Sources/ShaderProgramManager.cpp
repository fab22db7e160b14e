// The one source of shader programs: folder keys, file paths and the cache.
#include "graphics/Sources/ShaderProgramManager.h"

#include "graphics/Sources/ShaderProgram.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <fstream>
#include <sstream>

namespace Global
{
namespace
{
    // The file exists when it opens for reading.
    bool FileExists(char const* parPath)
    {
        std::ifstream file(parPath);
        return file.is_open();
    }
} // namespace

ShaderProgramManager::ShaderProgramManager() {}

ShaderProgramManager::~ShaderProgramManager()
{
    // Programs remove themselves from the cache when they die, so an entry left here means a
    // program outlives the manager; it is reported and destruction still goes on.
    ASSERT_ERROR(FShaderMap.empty());
    FShadersPaths.clear();
}

void ShaderProgramManager::AddShaderPath(char const* parName, char const* parPath)
{
    // Both arguments are checked, so that two null arguments give two reports.
    bool const hasName = ASSERT_FATAL(parName != nullptr);
    bool const hasPath = ASSERT_FATAL(parPath != nullptr);
    if (!hasName || !hasPath)
        return;
    // A key registered twice is reported, and the later folder then replaces the earlier one.
    ASSERT_ERROR(FShadersPaths.find(parName) == FShadersPaths.end());
    FShadersPaths[parName] = parPath;
}

ShaderProgram* ShaderProgramManager::LoadShaderProgram(char const* parPathName, char const* parName)
{
    if (!ASSERT_FATAL(parName != nullptr))
        return nullptr;
    ASSERT_WARNING(!FShadersPaths.empty());

    // The cache is keyed by program name alone, so a cached program is returned whatever folder
    // key is passed.
    auto const cached = FShaderMap.find(parName);
    if (cached != FShaderMap.end())
        return cached->second.Get();

    std::string folder;
    auto const registered = FShadersPaths.find(parPathName);
    // An unregistered key is reported and leaves the folder empty. Example: key "ui" with folder
    // "Shaders/UI" and name "text" gives gGlobalPath/Shaders/UI/text/vertex.glsl.
    if (ASSERT_ERROR(FShadersPaths.find(parPathName) != FShadersPaths.end()))
        folder = registered->second;

    std::stringstream base;
    base << gGlobalPath << "/" << folder << "/" << parName;
    std::stringstream vertexPath;
    vertexPath << base.str() << "/vertex.glsl";
    std::stringstream geometryPath;
    geometryPath << base.str() << "/geometry.glsl";
    std::stringstream fragmentPath;
    fragmentPath << base.str() << "/fragment.glsl";

    // A missing vertex or fragment file is reported, but the program is still built; its stage
    // then fails to load and the program marks itself failed.
    ASSERT_ERROR(FileExists(vertexPath.str().c_str()), vertexPath.str());
    ASSERT_ERROR(FileExists(fragmentPath.str().c_str()), fragmentPath.str());

    ShaderProgram* program = nullptr;
    // Only the presence of geometry.glsl chooses the three-stage constructor.
    if (FileExists(geometryPath.str().c_str()))
        program = TRACKED_NEW ShaderProgram(parName, vertexPath.str().c_str(), geometryPath.str().c_str(),
                                            fragmentPath.str().c_str());
    else
        program = TRACKED_NEW ShaderProgram(parName, vertexPath.str().c_str(), fragmentPath.str().c_str());
    // Cached before returning, so the next request for this name gets the same object until its
    // destructor calls UnloadShaderProgram.
    FShaderMap[parName] = program;
    return program;
}

void ShaderProgramManager::UnloadShaderProgram(char const* parName)
{
    if (!ASSERT_FATAL(parName != nullptr))
        return;
    auto const it = FShaderMap.find(parName);
    // An unknown name is reported and ignored.
    if (!ASSERT_ERROR(it != FShaderMap.end()))
        return;
    FShaderMap.erase(it);
}
} // namespace Global
