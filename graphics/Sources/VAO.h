// Base of every object that draws: one or more OpenGL vertex arrays with the
// buffers that feed them.
//
// A derived class creates and fills its buffers in VirtualInitVAO, through
// CreateVBO/LoadVBO/CreateEBO/LoadEBO, and draws in Render. Vertex arrays
// belong to one context: when the window is re-created, VAOManager::InitAll
// makes every live object generate its arrays and buffers again. Every
// operation runs on the render thread.
#pragma once

#include "utility/Sources/SmartPointer.h"

#include <vector>

namespace Global
{
class VAO : public virtual SmartPointer
{
public:
    // Registers with VAOManager. Derived constructors end with InitVAO(),
    // once the members that VirtualInitVAO reads are set.
    VAO(unsigned int parProgramID, unsigned int parVaoNb);
    // Deletes the arrays and the buffers made through this object, then
    // unregisters.
    virtual ~VAO();

    // Binds and draws; the caller has made the program current and set its uniforms.
    virtual void Render() const = 0;

    // Generates the arrays (new names), deletes the buffers of the previous
    // generation, then VirtualInitVAO.
    void InitVAO();

    // Binds the first array; warns when the object has several.
    void Bind() const;
    void Bind(unsigned int parID) const;
    // Whether one of this object's arrays is the current binding (reports when not).
    bool IsBound() const;

    // Buffer helpers for the bound array. Attributes are fed at location
    // parIndex: the name is only recorded with glBindAttribLocation, which a
    // program that is already linked ignores.
    unsigned int CreateVBO(unsigned int parType, unsigned int parIndex, char const* parName, int parComponentNb) const;
    unsigned int LoadVBO(long parSize, void const* parData, unsigned int parType, unsigned int parIndex,
                         char const* parName, int parComponentNb, unsigned int parUsage) const;
    unsigned int CreateEBO() const;
    unsigned int LoadEBO(long parSize, void const* parData, unsigned int parUsage) const;
    // Replaces the whole store of a buffer, always with GL_DYNAMIC_DRAW.
    void UpdateBufferData(unsigned int parTarget, unsigned int parBufferID, long parSize, void const* parData) const;

protected:
    // Creates and fills the buffers of the arrays; the array to fill is bound here.
    virtual void VirtualInitVAO() = 0;

    unsigned int FProgramID;
    unsigned int FVaoNb;
    unsigned int* FVaoIDs;

private:
    void DeleteBuffers();

    // Every buffer made by the Create/Load helpers since the last InitVAO.
    // Buffers are shared between contexts, so the ones of the previous
    // generation can be deleted from the new context.
    mutable std::vector<unsigned int> FBufferIDs;
};
} // namespace Global
