// Registry of every live vertex-array object, to rebuild them on a new context.
//
// The registry observes and never owns: each VAO registers in its constructor
// and unregisters in its destructor. Render thread only.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Singleton.h"

#include <vector>

namespace Global
{
class VAO;

class VAOManager : public Singleton<VAOManager>
{
public:
    // Reports an existing instance, which the new one replaces.
    static void CreateInstance()
    {
        ASSERT_ERROR(FInstance == nullptr);
        FInstance = TRACKED_NEW VAOManager();
    }

    VAOManager();
    // Reports objects still registered; deletes none.
    virtual ~VAOManager();

    void AddVAO(VAO* parVAO);
    // Keeps the order of the other entries.
    void RemoveVAO(VAO* parVAO);
    // InitVAO on every registered object, in registration order; called
    // once the new window's context is current.
    void InitAll();

private:
    std::vector<safeptr<VAO>> FVAOList;
};
} // namespace Global
