// What the audio tools share: the piano's world on the update thread as the
// program builds it, without window or panels (the thread registry with this
// thread as the update thread, the render queue and the input manager that
// the piano's parts post to, an update loop stepped by hand, OpenAL Soft and
// the piano on the program's samples), and a stream buffer that swallows what
// the compositions print.
//
// A program that includes this defines UIPianoController's PlayNote, StopNote
// and SetSustain: the piano calls them, the panel is not built.
#pragma once

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Audio/OpenalManager.h"
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/Inputs/InputManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <cstdlib> // for setenv
#include <streambuf>
#include <thread>

namespace PianoBenchSupport
{
// Swallows what is written to it: the generation reports and timings.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int parCharacter) override { return parCharacter; }
    std::streamsize xsputn(char const*, std::streamsize parCount) override { return parCount; }
};

// Built and destroyed on one thread, which it registers as the update thread.
class PianoWorld
{
public:
    // parDrivers: the OpenAL Soft backends to choose from (ALSOFT_DRIVERS),
    // or null for those that the environment names.
    explicit PianoWorld(char const* parDrivers = nullptr)
    {
        using namespace Global;
        if (parDrivers != nullptr)
            setenv("ALSOFT_DRIVERS", parDrivers, 1);
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        InputManager::CreateInstance();
        InputManager::GetInstance()->SetLayerNb(2);
        FQuit = TRACKED_NEW QuitListener();
        FUpdater = TRACKED_NEW StepUpdater();
        FUpdater->Init(FQuit.Get());
        FOpenal = TRACKED_NEW OpenalManager();
        FOpenal->Init();
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        FPiano = TRACKED_NEW Clavina(FUpdater.Get());
        FPiano->Init("Assets/Sounds");
    }

    // Stopping OpenAL Soft closes its device (and so a recording).
    ~PianoWorld()
    {
        using namespace Global;
        FPiano->CleanUp();
        FPiano = nullptr;
        FOpenal->Stop();
        FOpenal = nullptr;
        FUpdater->Stop();
        FUpdater = nullptr;
        FQuit = nullptr;
        Singleton<InputManager>::DeleteInstance();
        SynchronisationManagerToRender::DeleteInstance();
        ThreadManager::DeleteInstance();
    }

    PianoWorld(PianoWorld const&) = delete;
    PianoWorld& operator=(PianoWorld const&) = delete;

    // Steps only when the caller calls its Update.
    Global::AUpdater& Updater() { return *FUpdater; }
    Global::Clavina& Piano() { return *FPiano; }

private:
    class StepUpdater : public Global::AUpdater
    {
    protected:
        void VirtualInit() override {}
        void VirtualStop() override {}
    };

    class QuitListener : public Global::IListener
    {
    public:
        void Call() override {}
    };

    Global::refptr<QuitListener> FQuit;
    Global::scopedptr<StepUpdater> FUpdater;
    Global::scopedptr<Global::OpenalManager> FOpenal;
    Global::scopedptr<Global::Clavina> FPiano;
};
} // namespace PianoBenchSupport
