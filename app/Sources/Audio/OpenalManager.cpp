// OpenAL device and context.
#include "app/Sources/Audio/OpenalManager.h"

#include <iostream>

namespace Global
{
namespace
{
    // The listener stands 5 units from the sources, which sit at the origin:
    // OpenAL's default distance model (inverse distance, reference distance
    // 1, roll-off 1) plays them at 1 / 5 of their gain.
    constexpr float ListenerDistance = 5.f;
    // The listener's gain makes up for that distance, and for part of the
    // stereo panning, which brings a mono source straight behind the listener
    // to about 0.4 of its level in each channel (-8 dB on OpenAL Soft's
    // stereo output). With the samples peaking at -1 dBFS, a piece plays
    // around -26 dBFS RMS and its loudest chords (the volumes of a chord's
    // notes add up to nearly 2) peak about 3 dB below full scale; a single
    // note at full volume peaks near -5 dBFS. More gain would clip those
    // chords.
    constexpr float ListenerGain = ListenerDistance * 1.6f;
} // namespace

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

    alListener3f(AL_POSITION, 0.f, 0.f, -ListenerDistance);
    alListenerf(AL_GAIN, ListenerGain);
    AL_CHECK_ERROR();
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
