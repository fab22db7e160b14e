// Base of every object that draws: vertex arrays and the buffers that feed them.
#include "graphics/Sources/VAO.h"

#include "graphics/Sources/VAOManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace
{
    // Reports a call from another thread than the render thread; the call goes on.
    void CheckRenderThread()
    {
        // ASSERT_ERROR only reports the fault, so a call from another thread still runs its GL
        // calls.
        if (ASSERT_FATAL(ThreadManager::HasInstance()))
            ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));
    }
} // namespace

VAO::VAO(unsigned int parProgramID, unsigned int parVaoNb)
    : FProgramID(parProgramID)
    , FVaoNb(parVaoNb)
    , FVaoIDs(nullptr)
{
    CheckRenderThread();
    // The object registers before any array exists, which lets VAOManager::InitAll regenerate it
    // with all the others on a new context.
    if (ASSERT_FATAL(VAOManager::HasInstance()))
        VAOManager::GetInstance()->AddVAO(this);
    // With no array at all there is nothing to bind or draw; keep one so that
    // every later operation stays in bounds.
    if (!ASSERT_FATAL(FVaoNb > 0))
        FVaoNb = 1;
    // Value-initialised, so every name is 0 until InitVAO generates real ones. A destruction
    // before then passes only zeros, which glDeleteVertexArrays ignores.
    FVaoIDs = TRACKED_NEW unsigned int[FVaoNb]();
}

VAO::~VAO()
{
    CheckRenderThread();
    glDeleteVertexArrays(static_cast<GLsizei>(FVaoNb), FVaoIDs);
    DeleteBuffers();
    TrackedDeleteArray(FVaoIDs);
    FVaoIDs = nullptr;
    if (ASSERT_FATAL(VAOManager::HasInstance()))
        VAOManager::GetInstance()->RemoveVAO(this);
}

void VAO::InitVAO()
{
    CheckRenderThread();
    // The old array names belonged to the old context and went with it.
    glGenVertexArrays(static_cast<GLsizei>(FVaoNb), FVaoIDs);
    // The buffer list is emptied before VirtualInitVAO, so afterwards it holds only the buffers of
    // the new generation.
    DeleteBuffers();
    VirtualInitVAO();
}

void VAO::DeleteBuffers()
{
    if (!FBufferIDs.empty())
        glDeleteBuffers(static_cast<GLsizei>(FBufferIDs.size()), FBufferIDs.data());
    FBufferIDs.clear();
}

void VAO::Bind() const
{
    CheckRenderThread();
    ASSERT_WARNING(FVaoNb == 1);
    glBindVertexArray(FVaoIDs[0]);
    ASSERT_ERROR(IsBound());
}

void VAO::Bind(unsigned int parID) const
{
    CheckRenderThread();
    if (!ASSERT_FATAL(parID < FVaoNb))
        return;
    glBindVertexArray(FVaoIDs[parID]);
    ASSERT_ERROR(IsBound());
}

// Each of this object's names is compared with the current binding; for example, names 3 and 4
// with 4 bound give true.
bool VAO::IsBound() const
{
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    for (unsigned int i = 0; i < FVaoNb; ++i)
    {
        if (static_cast<GLint>(FVaoIDs[i]) == bound)
            return true;
    }
    ASSERT_ERROR(false);
    return false;
}

unsigned int VAO::CreateVBO(unsigned int parType, unsigned int parIndex, char const* parName, int parComponentNb) const
{
    CheckRenderThread();
    ASSERT_ERROR(IsBound());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    FBufferIDs.push_back(buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindAttribLocation(FProgramID, parIndex, parName);
    glEnableVertexAttribArray(parIndex);
    // Stride 0 and a null offset read tightly packed, unnormalised components from the start of
    // the buffer just bound. The bound array records this buffer for the attribute, hence the
    // IsBound check.
    glVertexAttribPointer(parIndex, parComponentNb, parType, GL_FALSE, 0, nullptr);
    return buffer;
}

unsigned int VAO::LoadVBO(long parSize, void const* parData, unsigned int parType, unsigned int parIndex,
                          char const* parName, int parComponentNb, unsigned int parUsage) const
{
    CheckRenderThread();
    ASSERT_ERROR(IsBound());
    unsigned int const buffer = CreateVBO(parType, parIndex, parName, parComponentNb);
    glBufferData(GL_ARRAY_BUFFER, parSize, parData, parUsage);
    return buffer;
}

unsigned int VAO::CreateEBO() const
{
    CheckRenderThread();
    ASSERT_ERROR(IsBound());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    FBufferIDs.push_back(buffer);
    // The element-buffer binding is stored in whichever vertex array is bound, so with a wrong
    // array bound the indices would attach to that other object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    return buffer;
}

unsigned int VAO::LoadEBO(long parSize, void const* parData, unsigned int parUsage) const
{
    CheckRenderThread();
    ASSERT_ERROR(IsBound());
    unsigned int const buffer = CreateEBO();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, parSize, parData, parUsage);
    return buffer;
}

void VAO::UpdateBufferData(unsigned int parTarget, unsigned int parBufferID, long parSize, void const* parData) const
{
    CheckRenderThread();
    ASSERT_ERROR(IsBound());
    // Rebinds parBufferID to parTarget before replacing its store; for GL_ELEMENT_ARRAY_BUFFER
    // this also sets the bound array's index buffer.
    glBindBuffer(parTarget, parBufferID);
    glBufferData(parTarget, parSize, parData, GL_DYNAMIC_DRAW);
}
} // namespace Global
