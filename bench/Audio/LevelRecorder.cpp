// Records what the piano plays, as the program plays it, with OpenAL Soft's
// wave backend: the first seconds of a composed piece (the piano and the
// music manager stepped as the update loop steps them, every 10 ms of real
// time), or one key struck at the mouse's volume and held. level_bench.py
// runs it for many pieces at once, writes the OpenAL Soft configuration that
// names the recording, and measures the recordings.
//
// Usage: audio_level_recorder piece <algorithm: 0 Random, 1 Pattern Repeat> <seed> <seconds>
//        audio_level_recorder key <key id> <volume> <seconds>
// Prints "limiter on" or "limiter off": whether OpenAL Soft's output limiter
// works on the device's mix.
#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Render/PianoScreen/UIPianoController.h"
#include "bench/Audio/PianoBenchSupport.h"
#include "utility/Sources/NewOverload.h"

#include <AL/alext.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <thread>

using namespace Global;

// The piano panel is not recorded; the piano only needs its operations to link.
void UI::UIPianoController::PlayNote(uint8_t, float, Music::NoteLabel::Type) {}
void UI::UIPianoController::StopNote(uint8_t) {}
void UI::UIPianoController::SetSustain(bool) {}

namespace
{
// Steps the update loop every 10 ms of real time for parSeconds.
void StepInRealTime(AUpdater& parUpdater, double parSeconds)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    Clock::time_point const end =
        next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(parSeconds));
    while (next < end)
    {
        parUpdater.Update();
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
}

bool LimiterOn()
{
    ALCdevice* const device = alcGetContextsDevice(alcGetCurrentContext());
    if (device == nullptr || !alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        return false;
    ALCint limiter = ALC_FALSE;
    alcGetIntegerv(device, ALC_OUTPUT_LIMITER_SOFT, 1, &limiter);
    return limiter == ALC_TRUE;
}

int Usage()
{
    std::cerr << "usage: audio_level_recorder piece <algorithm 0|1> <seed> <seconds>\n"
                 "       audio_level_recorder key <key id> <volume> <seconds>\n";
    return 2;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    if (parArgc != 5)
        return Usage();
    std::string const what = parArgv[1];
    if (what != "piece" && what != "key")
        return Usage();
    double const seconds = std::atof(parArgv[4]);

    {
        PianoBenchSupport::PianoWorld world;
        std::cout << (LimiterOn() ? "limiter on" : "limiter off") << std::endl;
        if (what == "piece")
        {
            PianoBenchSupport::NullBuffer null;
            std::streambuf* const previous = std::cout.rdbuf(&null);
            std::string const seed = parArgv[3];
            scopedptr<Music::MusicManager> manager = TRACKED_NEW Music::MusicManager(&world.Updater());
            manager->SetAlgoType(static_cast<unsigned char>(std::atoi(parArgv[2])),
                                 std::wstring(seed.begin(), seed.end()));
            manager->Init(&world.Piano());
            manager->GenerateMusic(); // and starts it
            StepInRealTime(world.Updater(), seconds);
            manager->Terminate();
            manager = nullptr;
            std::cout.rdbuf(previous);
        }
        else
        {
            world.Piano().PlayNote(static_cast<uint8_t>(std::atoi(parArgv[2])),
                                   static_cast<float>(std::atof(parArgv[3])), Music::NoteLabel::Default);
            StepInRealTime(world.Updater(), seconds);
        }
    } // stopping OpenAL Soft closes the recording
    return 0;
}
