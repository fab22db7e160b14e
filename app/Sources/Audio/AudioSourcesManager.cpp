// Pool of OpenAL sources.
#include "app/Sources/Audio/AudioSourcesManager.h"

#include "app/Sources/Audio/OpenalManager.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
AudioSourcesManager::AudioSourcesManager(int parNbSources)
    : FNbSources(parNbSources)
    , FSources(nullptr)
{
    ASSERT_FATAL(FNbSources > 0);
    if (FNbSources < 0)
        FNbSources = 0;

    // Zeroed first: without a current context OpenAL generates nothing and
    // the array keeps its zeros, which name no source.
    FSources = TRACKED_NEW uint32_t[FNbSources]();
    if (FNbSources > 0)
        alGenSources(FNbSources, FSources);
    AL_CHECK_ERROR();

    // The first created at the bottom, so the last created is lent out first.
    for (int i = 0; i < FNbSources; ++i)
    {
        if (FSources[i] != 0 && alIsSource(FSources[i]) == AL_TRUE)
            FAvailableSources.push(FSources[i]);
    }
}

AudioSourcesManager::~AudioSourcesManager()
{
    ASSERT_ERROR(FBusySources.empty());
    if (alcGetCurrentContext() != nullptr)
    {
        // Only the names OpenAL really made: one unknown name would make it
        // delete none of them.
        for (int i = 0; i < FNbSources; ++i)
        {
            if (FSources[i] != 0)
                alDeleteSources(1, &FSources[i]);
        }
    }
    AL_CHECK_ERROR();
    TrackedDeleteArray(FSources);
}

bool AudioSourcesManager::HasAvailableSource() const
{
    return !FAvailableSources.empty();
}

uint32_t AudioSourcesManager::GetAvailableSource()
{
    if (!ASSERT_FATAL(HasAvailableSource()))
        return 0;
    uint32_t const source = FAvailableSources.top();
    FAvailableSources.pop();
    FBusySources.insert(source);
    return source;
}

void AudioSourcesManager::FreeSource(uint32_t parSource)
{
    if (!ASSERT_FATAL(FBusySources.find(parSource) != FBusySources.end()))
        return;
    FBusySources.erase(parSource);
    FAvailableSources.push(parSource);
}
} // namespace Global
