// Start-up cost of the piano: reading the 88 samples and uploading them into
// OpenAL buffers, then making the pool of sources (Clavina::Init), as the
// program does before its first frame. OpenAL Soft's null backend.
#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Audio/OpenalManager.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Global;

namespace
{
class BenchUpdater : public AUpdater
{
protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

void LoadSamples(benchmark::State& parState)
{
    scopedptr<BenchUpdater> updater = TRACKED_NEW BenchUpdater();
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    for (auto _ : parState)
    {
        scopedptr<Clavina> piano = TRACKED_NEW Clavina(updater.Get());
        piano->Init("Assets/Sounds");
        parState.PauseTiming();
        piano->CleanUp();
        piano = nullptr;
        parState.ResumeTiming();
    }
}
BENCHMARK(LoadSamples)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    scopedptr<OpenalManager> openal = TRACKED_NEW OpenalManager();
    openal->Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openal->Stop();
    return 0;
}
