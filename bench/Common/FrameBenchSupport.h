// What the frame benchmarks share: a renderer driven frame by frame on this
// thread, in a 1600 x 900 window over the 2560 x 1440 UI space (two input
// layers, five UI layers), the timed loop of frames, and the distribution of
// per-frame wall times (start of the frame to the end of its buffer swap).
// Needs a display (run under scripts/test_env.sh).
#pragma once

#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace FrameBenchSupport
{
using namespace Global;

// What a benchmark's window needs beyond the common shaders.
struct WindowSetup
{
    char const* title = "Clavina frame benchmark";
    bool clavinaShaders = false; // the program's own shaders, beside the common ones
    bool fonts = false;
    bool cursors = false; // the arrow and text-beam cursors the widgets ask for
};

class BenchRenderer : public ARenderer
{
public:
    explicit BenchRenderer(WindowSetup const& parSetup)
        : FSetup(parSetup)
    {
    }

    bool Frame() { return Render(); }
    WindowManager* GetWindow() const { return FOpenglManager->GetWindow(); }

protected:
    void VirtualInit() override
    {
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        if (FSetup.clavinaShaders)
            ShaderProgramManager::GetInstance()->AddShaderPath("clavina", "shaders");
        if (FSetup.fonts)
            FontManager::GetInstance()->Init("common/Fonts");
        WindowProperties properties;
        properties.title = FSetup.title;
        properties.width = 1600;
        properties.height = 900;
        properties.fullscreen = false;
        FOpenglManager->InitWindow(properties);
        BoundingBox const space(float2(0.f, 0.f), float2(2560.f, 1440.f));
        FOpenglManager->GetWindow()->SetBBoxForCursorPos(space);
        if (FSetup.cursors)
        {
            FOpenglManager->GetWindow()->LoadCursor(GLFW_ARROW_CURSOR);
            FOpenglManager->GetWindow()->LoadCursor(GLFW_IBEAM_CURSOR);
        }
        UI::gPixelRatio = 900.f / 1440.f;
        FUIManager->Init(2, 5, space);
    }

    void VirtualStop() override
    {
        if (FSetup.cursors)
        {
            FOpenglManager->GetWindow()->UnloadCursor(GLFW_ARROW_CURSOR);
            FOpenglManager->GetWindow()->UnloadCursor(GLFW_IBEAM_CURSOR);
        }
        FOpenglManager->CloseWindow();
    }

private:
    WindowSetup const FSetup;
};

class NoQuit : public IListener
{
public:
    void Call() override {}
};

// Runs parBody with a renderer on this thread, as the program's main thread;
// what parBody builds is gone before the window closes.
template <typename Body>
void WithRenderer(WindowSetup const& parSetup, Body const& parBody)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        auto renderer = std::make_unique<BenchRenderer>(parSetup);
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        parBody(*renderer);
        renderer->Stop();
    }
    Singleton<ThreadManager>::DeleteInstance();
}

// One untimed frame that places, builds and lays out everything, then one
// frame per iteration.
inline void TimeFrames(benchmark::State& parState, BenchRenderer& parRenderer)
{
    parRenderer.Frame();
    for (auto _ : parState)
        benchmark::DoNotOptimize(parRenderer.Frame());
}

// The loop with nothing on screen: what every other frame is compared with.
inline void TimeEmptyFrames(benchmark::State& parState, WindowSetup const& parSetup)
{
    WithRenderer(parSetup, [&](BenchRenderer& parRenderer) { TimeFrames(parState, parRenderer); });
}

// The buffer swaps of this process: the end of the latest one and how many
// there were. Only in the benchmarks linked with SwapClock.cpp and the option
// -Wl,--wrap=glfwSwapBuffers. Render thread only.
struct SwapRecord
{
    std::chrono::steady_clock::time_point end;
    unsigned long long count = 0;
};
SwapRecord LastSwap();

// Percentiles of per-frame wall times, in microseconds.
struct FrameDistribution
{
    double p50 = 0.0;
    double p95 = 0.0;
    double p99 = 0.0;
};

// Wall time of each frame from its start to the end of its buffer swap.
class FrameTimes
{
public:
    explicit FrameTimes(std::size_t parExpected) { FMicroseconds.reserve(parExpected); }

    // One frame of parRenderer (anything with Frame()); answers its wall time
    // in seconds, for benchmark::State::SetIterationTime. A frame that swapped
    // nothing (a paused or held-off loop) is not recorded.
    template <typename Renderer>
    double TimeFrame(Renderer& parRenderer)
    {
        unsigned long long const swaps = LastSwap().count;
        auto const start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(parRenderer.Frame());
        SwapRecord const swap = LastSwap();
        if (swap.count == swaps)
        {
            ++FUnswapped;
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::chrono::duration<double> const elapsed = swap.end - start;
        FMicroseconds.push_back(elapsed.count() * 1e6);
        return elapsed.count();
    }

    // Nearest-rank percentiles; zeros when no frame was recorded.
    FrameDistribution Distribution() const
    {
        FrameDistribution result;
        if (FMicroseconds.empty())
            return result;
        std::vector<double> sorted = FMicroseconds;
        std::sort(sorted.begin(), sorted.end());
        auto const rank = [&](double parFraction) {
            std::size_t const index = static_cast<std::size_t>(std::ceil(parFraction * double(sorted.size())));
            return sorted[std::clamp<std::size_t>(index, 1, sorted.size()) - 1];
        };
        result.p50 = rank(0.50);
        result.p95 = rank(0.95);
        result.p99 = rank(0.99);
        return result;
    }

    std::size_t Unswapped() const { return FUnswapped; }

private:
    std::vector<double> FMicroseconds;
    std::size_t FUnswapped = 0;
};

// The empty frame's distribution, kept for the benchmarks that run after it
// in the same process.
inline FrameDistribution& EmptyFrameDistribution()
{
    static FrameDistribution distribution;
    return distribution;
}

// Counters p50_us, p95_us and p99_us, and, once an empty frame was measured
// in this run, each percentile over the empty frame's same percentile
// (p50_x_empty, ...).
inline void ReportFrameTimes(benchmark::State& parState, FrameTimes const& parTimes)
{
    FrameDistribution const frames = parTimes.Distribution();
    parState.counters["p50_us"] = frames.p50;
    parState.counters["p95_us"] = frames.p95;
    parState.counters["p99_us"] = frames.p99;
    parState.counters["unswapped"] = double(parTimes.Unswapped());
    FrameDistribution const& empty = EmptyFrameDistribution();
    if (empty.p50 <= 0.0)
        return;
    parState.counters["p50_x_empty"] = frames.p50 / empty.p50;
    parState.counters["p95_x_empty"] = frames.p95 / empty.p95;
    parState.counters["p99_x_empty"] = frames.p99 / empty.p99;
}
} // namespace FrameBenchSupport
