// One linked OpenGL program made from GLSL files: vertex and fragment stages,
// and optionally a geometry stage.
//
// Programs are made only by ShaderProgramManager, which caches them by name;
// users hold them with refptr. Every operation runs on the render thread with
// the window's context current. Uniform setters act on the current program:
// call Use() first.
#pragma once

#include "utility/Sources/SmartPointer.h"

#include <string>
#include <unordered_map>

namespace Global
{
class ShaderProgram : public virtual SmartPointer
{
public:
    // Two-stage program. Paths are full paths.
    ShaderProgram(char const* parName, char const* parVertexPath, char const* parFragmentPath);
    // Three-stage program.
    ShaderProgram(char const* parName, char const* parVertexPath, char const* parGeometryPath,
                  char const* parFragmentPath);
    // Leaves the manager's cache, then deletes the GL objects (context current).
    virtual ~ShaderProgram();

    void Use() const;
    unsigned int GetID() const { return FID; }
    // A stage file missing, a stage that did not compile or a link that
    // failed, each reported once when the program was made: drawing with it
    // is skipped, and its uniform setters do nothing without a report.
    bool HasFailed() const { return FFailed; }

    // Whole text file as a new NUL-terminated buffer (tracked array, owned by
    // the caller), or null when the file cannot be opened.
    char* LoadFile(char const* parPath) const;
    // Compiles parText (may be null) and releases it; shader id or 0.
    // parPath, when given, names the file in the compilation report.
    unsigned int LoadShader(char* parText, unsigned int parType, char const* parPath = nullptr) const;
    // Shader id (kept after a failed compilation, which is reported) or 0.
    unsigned int CompileShader(char const* parText, unsigned int parType, char const* parPath = nullptr) const;
    void LoadUniformMap();

    // A name that the program lacks is reported as a Warning; nothing is set.
    void UpdateUniform1f(char const* parName, float parValue) const;
    void UpdateUniform2f(char const* parName, float parX, float parY) const;
    void UpdateUniform4f(char const* parName, float parX, float parY, float parZ, float parW) const;
    // parValues holds 2 x parCount floats.
    void UpdateUniform2fv(char const* parName, int parCount, float const* parValues) const;
    // Element parIndex of a vec4 array named by its "[0]" entry.
    void UpdateUniform4fvAt(char const* parName, int parIndex, float const* parValues) const;
    void UpdateUniform1ui(char const* parName, unsigned int parValue) const;

private:
    void Build(char const* parVertexPath, char const* parGeometryPath, char const* parFragmentPath);
    // Compiles one stage from its file; a stage that cannot be used marks the
    // program failed. Returns the shader id or 0.
    unsigned int BuildStage(char const* parPath, unsigned int parType);
    // Location of parName, or -1 after the Warning naming parTypeWord.
    int FindUniform(char const* parName, char const* parTypeWord) const;

    unsigned int FID;
    std::string FName;
    unsigned int FIDVertexShader;
    unsigned int FIDGeometryShader;
    unsigned int FIDFragmentShader;
    std::unordered_map<std::string, int> FUniformMap;
    bool FFailed;
};
} // namespace Global
