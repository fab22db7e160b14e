// CPU time per frame of the render loop (queues, controllers, clear, layers,
// swap and event poll) with an empty UI and with 1000 solid rectangles, in a
// 1600 x 900 window over the 2560 x 1440 UI space.
#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/RectangleVAO.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Global;

class BenchRenderer : public ARenderer
{
public:
    bool Frame() { return Render(); }

protected:
    void VirtualInit() override
    {
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        WindowProperties properties;
        properties.title = "Clavina frame benchmark";
        properties.width = 1600;
        properties.height = 900;
        properties.fullscreen = false;
        FOpenglManager->InitWindow(properties);
        BoundingBox const space(float2(0.f, 0.f), float2(2560.f, 1440.f));
        FOpenglManager->GetWindow()->SetBBoxForCursorPos(space);
        UI::gPixelRatio = 900.f / 1440.f;
        FUIManager->Init(2, 5, space);
    }

    void VirtualStop() override { FOpenglManager->CloseWindow(); }
};

class NoQuit : public IListener
{
public:
    void Call() override {}
};

// A solid rectangle drawn from its box, as the UI's rectangles are.
class Rectangle : public UI::UIComponent
{
public:
    Rectangle(UI::UIFrameProperties const& parProperties, ShaderProgram* parProgram)
        : UIComponent(parProperties)
        , FProgram(parProgram)
    {
    }

protected:
    void VirtualUpdateContent() override
    {
        BoundingBox const pixels = FBoundingBox.PixelCoords();
        if (FVAO == nullptr)
            FVAO = TRACKED_NEW RectangleVAO(FProgram->GetID(), pixels, ColorRGBAf(0x3060C0FF));
        else
            FVAO->SetBBox(pixels);
        UIComponent::VirtualUpdateContent();
    }

    void VirtualOnDraw(UI::UIRenderContext const& parContext) override
    {
        BoundingBox const frame = parContext.FMainBox->PixelCoords();
        BoundingBox const pixels = FBoundingBox.PixelCoords();
        FProgram->Use();
        FProgram->UpdateUniform2fv("uFramePosition", 1, &frame.GetPosition()[0]);
        FProgram->UpdateUniform2fv("uFrameSize", 1, &frame.GetSize()[0]);
        FProgram->UpdateUniform1f("uTransparency", FTransparency);
        FProgram->UpdateUniform1ui("uBorderSize", 0);
        FProgram->UpdateUniform4f("uBorderColor", 0.f, 0.f, 0.f, 0.f);
        FProgram->UpdateUniform2fv("uSize", 1, &pixels.GetSize()[0]);
        FVAO->Render();
    }

private:
    refptr<ShaderProgram> FProgram;
    scopedptr<RectangleVAO> FVAO;
};

void RunFrames(benchmark::State& parState, int parRectangles)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        auto renderer = std::make_unique<BenchRenderer>();
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        {
            refptr<ShaderProgram> program =
                ShaderProgramManager::GetInstance()->LoadShaderProgram("common", "rectangle");
            std::vector<std::unique_ptr<Rectangle>> rectangles;
            for (int i = 0; i < parRectangles; ++i)
            {
                UI::UIFrameProperties properties;
                properties.FAbsolutePosition = float2(float(i % 50) * 50.f, float(i / 50) * 70.f);
                properties.FAbsoluteSize = float2(40.f, 60.f);
                rectangles.push_back(std::make_unique<Rectangle>(properties, program.Get()));
                renderer->GetUIManager()->AddComponent(2, rectangles.back().get());
            }
            renderer->Frame(); // places and builds everything once
            for (auto _ : parState)
                benchmark::DoNotOptimize(renderer->Frame());
            rectangles.clear();
        }
        renderer->Stop();
    }
    Singleton<ThreadManager>::DeleteInstance();
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    RunFrames(parState, 0);
}
void BM_Frame1000Rectangles(benchmark::State& parState)
{
    RunFrames(parState, 1000);
}

BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame1000Rectangles)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
