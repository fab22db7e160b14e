// OpenAL device and context.
#include "app/Sources/Audio/OpenalManager.h"

#include <iostream>

namespace Global
{
char const* GetErrorFromEnum(int parError)
{
    switch (parError)
    {
    case AL_NO_ERROR:
        return "AL_NO_ERROR";
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "Invalid Error.";
    }
}

OpenalManager::OpenalManager()
    : FDevice(nullptr)
    , FContext(nullptr)
    , FStartedWithoutSound(false)
{
}

OpenalManager::~OpenalManager()
{
    ASSERT_ERROR(FDevice == nullptr);
    ASSERT_ERROR(FContext == nullptr);
}

void OpenalManager::Init()
{
    FDevice = alcOpenDevice(nullptr);
    if (!ASSERT_ERROR(FDevice != nullptr))
    {
        // The one notice of a machine without a sound card; every sound
        // operation quietly does nothing from here on.
        std::cout << "No audio output device: Clavina runs without sound." << std::endl;
        FStartedWithoutSound = true;
    }
    else
    {
        FContext = alcCreateContext(FDevice, nullptr);
        alcMakeContextCurrent(FContext);
        if (!ASSERT_ERROR(FContext != nullptr))
        {
            // A device that no context can use is of no use: close it again.
            alcCloseDevice(FDevice);
            FDevice = nullptr;
            FStartedWithoutSound = true;
        }
    }
    AL_CHECK_ERROR();

    alListener3f(AL_POSITION, 0.f, 0.f, -5.f);
}

void OpenalManager::Stop()
{
    // The start already told the user that there is no sound: nothing to
    // close and nothing to report.
    if (FStartedWithoutSound && FDevice == nullptr && FContext == nullptr)
    {
        FStartedWithoutSound = false;
        return;
    }
    FStartedWithoutSound = false;
    ASSERT_FATAL(FDevice != nullptr);
    ASSERT_FATAL(FContext != nullptr);

    // Checked while the context is still current: afterwards there is no
    // error state to read.
    AL_CHECK_ERROR();
    alcMakeContextCurrent(nullptr);
    if (FContext != nullptr)
        alcDestroyContext(FContext);
    if (FDevice != nullptr)
        alcCloseDevice(FDevice);

    FContext = nullptr;
    FDevice = nullptr;
}
} // namespace Global
