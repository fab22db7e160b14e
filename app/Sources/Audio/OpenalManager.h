// The OpenAL output device and its one context, current for the whole
// process, and the AL error check that every OpenAL user runs after its calls.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/SmartPointer.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace Global
{
// Name of an OpenAL error code ("AL_INVALID_VALUE"), "Invalid Error." for
// codes OpenAL does not define.
char const* GetErrorFromEnum(int parError);

// Reads and clears the OpenAL error state and reports any error. Runs only
// while a context is current: without one there is no error state to read
// (OpenAL Soft then answers AL_INVALID_OPERATION to every query).
#define AL_CHECK_ERROR()                                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (alcGetCurrentContext() != nullptr)                                                                         \
        {                                                                                                              \
            ALenum const error = alGetError();                                                                         \
            ASSERT_ERROR(error == AL_NO_ERROR || error == -1, error, ": ", ::Global::GetErrorFromEnum(error));         \
        }                                                                                                              \
    } while (false)

// Opens the default output device and makes a context on it current.
// Init and Stop run on the main thread while the update thread is not
// running; the piano's sources and buffers live between the two calls.
// Without a sound card (or without a context on it) Init reports it, closes
// what it opened and leaves no context current: every later OpenAL call is
// then a no-op, the piano is silent and Stop has nothing to close.
class OpenalManager : public virtual SmartPointer
{
public:
    OpenalManager();
    virtual ~OpenalManager();

    void Init();
    void Stop();

private:
    ALCdevice* FDevice;
    ALCcontext* FContext;
    // Init found no usable device and said so; Stop then has nothing to do.
    bool FStartedWithoutSound;
};
} // namespace Global
