// The one source of shader programs: folder keys, file paths and the cache.
//
// A program named N under the folder key K is read from
// gGlobalPath/folder(K)/N/{vertex,geometry,fragment}.glsl, the geometry stage
// being optional. Programs are cached by name alone (names are unique across
// folders); the cache observes, users own through refptr, and a program leaves
// the cache when it dies. Render thread only.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Singleton.h"

#include <string>
#include <unordered_map>

namespace Global
{
class ShaderProgram;

class ShaderProgramManager : public Singleton<ShaderProgramManager>
{
public:
    // Reports an existing instance, which the new one replaces.
    static void CreateInstance()
    {
        ASSERT_ERROR(FInstance == nullptr);
        FInstance = TRACKED_NEW ShaderProgramManager();
    }

    ShaderProgramManager();
    // Reports programs still cached; they are neither released nor deleted.
    virtual ~ShaderProgramManager();

    // Registers or replaces the folder (relative to the resource path) of a key.
    void AddShaderPath(char const* parName, char const* parPath);
    // The cached program of that name, else a new one built from its files.
    // Never null for a non-null name.
    ShaderProgram* LoadShaderProgram(char const* parPathName, char const* parName);
    // Called only by the program's destructor.
    void UnloadShaderProgram(char const* parName);

private:
    std::unordered_map<std::string, std::string> FShadersPaths;
    std::unordered_map<std::string, safeptr<ShaderProgram>> FShaderMap;
};
} // namespace Global
