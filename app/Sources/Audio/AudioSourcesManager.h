// Pool of OpenAL sources, created once and lent out one at a time.
#pragma once

#include "utility/Sources/SmartPointer.h"

#include <cstdint>
#include <stack>
#include <unordered_set>

namespace Global
{
// The sources are created with the pool and deleted with it; a caller takes a
// free source, plays with it and hands it back. The most recently freed
// source is lent out first. No lock: callers serialise the calls (the piano
// calls it under its own mutex). Needs a current OpenAL context; without one
// the pool holds no source and has none to lend.
class AudioSourcesManager : public virtual SmartPointer
{
public:
    explicit AudioSourcesManager(int parNbSources);
    virtual ~AudioSourcesManager();

    bool HasAvailableSource() const;
    // Test HasAvailableSource first: on an empty pool this reports and
    // returns 0, which is never an OpenAL source name.
    uint32_t GetAvailableSource();
    // The caller has stopped the source or let it finish; its state is not
    // touched here.
    void FreeSource(uint32_t parSource);

private:
    int FNbSources;
    uint32_t* FSources;                        // FNbSources names, in creation order
    std::stack<uint32_t> FAvailableSources;    // free sources, next one on top
    std::unordered_set<uint32_t> FBusySources; // sources lent out
};
} // namespace Global
