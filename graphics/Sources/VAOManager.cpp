// Registry of every live vertex-array object.
#include "graphics/Sources/VAOManager.h"

#include "graphics/Sources/VAO.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace
{
    // First entry, from the front, that observes parVAO.
    std::vector<safeptr<VAO>>::iterator Find(std::vector<safeptr<VAO>>& parList, VAO* parVAO)
    {
        auto it = parList.begin();
        // A linear scan comparing observed pointers; it returns end() when parVAO is absent.
        while (it != parList.end() && it->Get() != parVAO)
            ++it;
        return it;
    }
} // namespace

VAOManager::VAOManager() {}

VAOManager::~VAOManager()
{
    ASSERT_ERROR(FVAOList.empty());
}

void VAOManager::AddVAO(VAO* parVAO)
{
    // A pointer already registered is reported and not added twice, so InitAll never initialises
    // one object twice.
    if (!ASSERT_ERROR(Find(FVAOList, parVAO) == FVAOList.end()))
        return;
    FVAOList.emplace_back(parVAO);
}

void VAOManager::RemoveVAO(VAO* parVAO)
{
    auto const it = Find(FVAOList, parVAO);
    if (!ASSERT_ERROR(Find(FVAOList, parVAO) != FVAOList.end()))
        return;
    FVAOList.erase(it);
}

void VAOManager::InitAll()
{
    // Each InitVAO regenerates the names and calls the derived VirtualInitVAO, whose GL calls act
    // on the context that is current now.
    for (safeptr<VAO>& vao : FVAOList)
        vao->InitVAO();
}
} // namespace Global
