// One linked OpenGL program made from GLSL files.
#include "graphics/Sources/ShaderProgram.h"

#include "graphics/Sources/ShaderProgramManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

#include <cstring> // for std::strlen, std::memcpy
#include <fstream>
#include <sstream>

namespace Global
{
namespace
{
    // Size of the info-log buffers, terminator included.
    constexpr int kLogSize = 512;
    // Size of the uniform name buffer: longer names come back cut to 31 characters.
    constexpr int kUniformNameSize = 32;
} // namespace

ShaderProgram::ShaderProgram(char const* parName, char const* parVertexPath, char const* parFragmentPath)
    : ShaderProgram(parName, parVertexPath, nullptr, parFragmentPath)
{
}

ShaderProgram::ShaderProgram(char const* parName, char const* parVertexPath, char const* parGeometryPath,
                             char const* parFragmentPath)
    : FID(0)
    , FName(parName)
    , FIDVertexShader(0)
    , FIDGeometryShader(0)
    , FIDFragmentShader(0)
    , FFailed(false)
{
    Build(parVertexPath, parGeometryPath, parFragmentPath);
}

// Compiles each stage, links once and leaves the program current. A stage
// that failed is reported and the program is still made, so that its users
// keep a valid (if useless) object.
void ShaderProgram::Build(char const* parVertexPath, char const* parGeometryPath, char const* parFragmentPath)
{
    FIDVertexShader = BuildStage(parVertexPath, GL_VERTEX_SHADER);
    ASSERT_ERROR(FIDVertexShader != 0);
    if (parGeometryPath != nullptr)
    {
        FIDGeometryShader = BuildStage(parGeometryPath, GL_GEOMETRY_SHADER);
        ASSERT_ERROR(FIDGeometryShader != 0);
    }
    FIDFragmentShader = BuildStage(parFragmentPath, GL_FRAGMENT_SHADER);
    ASSERT_ERROR(FIDFragmentShader != 0);

    FID = glCreateProgram();
    glAttachShader(FID, FIDVertexShader);
    if (parGeometryPath != nullptr)
        glAttachShader(FID, FIDGeometryShader);
    glAttachShader(FID, FIDFragmentShader);
    glBindFragDataLocation(FID, 0, "outColor");
    glLinkProgram(FID);

    GLint linkStatus = GL_FALSE;
    glGetProgramiv(FID, GL_LINK_STATUS, &linkStatus);
    if (linkStatus != GL_TRUE)
    {
        FFailed = true;
        char log[kLogSize] = {};
        glGetProgramInfoLog(FID, kLogSize, nullptr, log);
        ASSERT_ERROR(linkStatus == GL_TRUE, "Link error: ", FName, ": ", log);
    }

    Use();
    LoadUniformMap();
}

unsigned int ShaderProgram::BuildStage(char const* parPath, unsigned int parType)
{
    unsigned int const shader = LoadShader(LoadFile(parPath), parType, parPath);
    GLint compiled = GL_FALSE;
    if (shader != 0)
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        FFailed = true;
    return shader;
}

ShaderProgram::~ShaderProgram()
{
    if (ASSERT_FATAL(ShaderProgramManager::HasInstance()))
        ShaderProgramManager::GetInstance()->UnloadShaderProgram(FName.c_str());

    for (unsigned int const stage : {FIDVertexShader, FIDGeometryShader, FIDFragmentShader})
    {
        if (stage != 0)
        {
            glDetachShader(FID, stage);
            glDeleteShader(stage);
        }
    }
    glDeleteProgram(FID);
}

void ShaderProgram::Use() const
{
    glUseProgram(FID);
}

char* ShaderProgram::LoadFile(char const* parPath) const
{
    std::ifstream file(parPath, std::ios::in | std::ios::binary);
    if (!file.is_open())
    {
        ASSERT_ERROR(false, "Cannot open file: ", parPath);
        return nullptr;
    }

    // Line by line: every line read gets its "\n" back, so a last line
    // without newline gains one.
    std::string text;
    std::string line;
    while (std::getline(file, line))
    {
        text += line;
        text += '\n';
    }

    // A NUL inside the file ends the text there.
    std::size_t const length = std::strlen(text.c_str());
    char* const buffer = TRACKED_NEW char[text.size() + 1];
    std::memcpy(buffer, text.c_str(), length);
    buffer[length] = '\0';
    return buffer;
}

unsigned int ShaderProgram::LoadShader(char* parText, unsigned int parType, char const* parPath) const
{
    unsigned int const shader = CompileShader(parText, parType, parPath);
    TrackedDeleteArray(parText);
    return shader;
}

unsigned int ShaderProgram::CompileShader(char const* parText, unsigned int parType, char const* parPath) const
{
    if (parText == nullptr)
        return 0;
    unsigned int const shader = glCreateShader(parType);
    if (shader == 0)
        return 0;

    glShaderSource(shader, 1, &parText, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        char log[kLogSize] = {};
        glGetShaderInfoLog(shader, kLogSize, nullptr, log);
        if (parPath != nullptr)
            ASSERT_ERROR(false, "Shader error: ", parPath, ": ", log);
        else
            ASSERT_ERROR(false, "Shader error: ", log);
    }
    // A failed shader is kept: it is attached, linked and deleted with the program.
    return shader;
}

// Stores the location that the driver gives for each active uniform. The
// location that a dense numbering in index order would give is still
// compared with it, as a diagnostic for drivers that number differently.
void ShaderProgram::LoadUniformMap()
{
    GLint count = 0;
    glGetProgramiv(FID, GL_ACTIVE_UNIFORMS, &count);
    FUniformMap.reserve(static_cast<std::size_t>(count));

    GLint uniformID = 0;
    for (GLint index = 0; index < count; ++index)
    {
        char name[kUniformNameSize] = {};
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(FID, static_cast<GLuint>(index), kUniformNameSize, &length, &arraySize, &type, name);

        GLint const location = glGetUniformLocation(FID, name);
        ASSERT_ERROR(glGetUniformLocation(FID, name) == uniformID);
        FUniformMap[name] = location;
        uniformID += arraySize;
    }
}

int ShaderProgram::FindUniform(char const* parName, char const* parTypeWord) const
{
    auto const it = FUniformMap.find(parName);
    if (it == FUniformMap.end())
    {
        // A failed program has said so once; its users would say it every frame.
        if (FFailed)
            return -1;
        ASSERT_WARNING(false, FName, ": ", parName, ", ", parTypeWord);
        return -1;
    }
    return it->second;
}

void ShaderProgram::UpdateUniform1f(char const* parName, float parValue) const
{
    int const location = FindUniform(parName, "GLfloat");
    if (location != -1)
        glUniform1f(location, parValue);
}

void ShaderProgram::UpdateUniform2f(char const* parName, float parX, float parY) const
{
    int const location = FindUniform(parName, "GLfloat");
    if (location != -1)
        glUniform2f(location, parX, parY);
}

void ShaderProgram::UpdateUniform4f(char const* parName, float parX, float parY, float parZ, float parW) const
{
    int const location = FindUniform(parName, "GLfloat");
    if (location != -1)
        glUniform4f(location, parX, parY, parZ, parW);
}

void ShaderProgram::UpdateUniform2fv(char const* parName, int parCount, float const* parValues) const
{
    int const location = FindUniform(parName, "GLfloat");
    if (location != -1)
        glUniform2fv(location, parCount, parValues);
}

void ShaderProgram::UpdateUniform4fvAt(char const* parName, int parIndex, float const* parValues) const
{
    int const location = FindUniform(parName, "GLfloat");
    if (location != -1)
        glUniform4fv(location + parIndex, 1, parValues);
}

void ShaderProgram::UpdateUniform1ui(char const* parName, unsigned int parValue) const
{
    int const location = FindUniform(parName, "GLuint");
    if (location != -1)
        glUniform1ui(location, parValue);
}
} // namespace Global
